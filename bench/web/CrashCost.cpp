// The web build's counterpart of bench/crash (BM_WholeCrash, uninjured): a
// whole crash of the real game scene, headless, as fast as the CPU allows,
// run as WebAssembly under node (Google Benchmark is not built for the
// web). Same steps as the desktop benchmark; prints the wall milliseconds
// of each crash and their median. tools/web-figures.sh runs both.
//   node build-web/web-bench/crash-cost.js CONTENT_DIR [CRASHES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "game/RagdollManager.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: crash-cost CONTENT_DIR [CRASHES]\n");
        return 2;
    }
    const int crashes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr double kCrashSeconds = 17.5;
    engine::Resources::SetRoot(argv[1]);
    engine::Network::overrideReachable = false;   // nothing is sent
    const auto store = std::filesystem::temp_directory_path() / "altuvo-crash-cost";
    std::filesystem::remove_all(store);
    std::filesystem::create_directories(store);
    engine::Prefs::Open(store / "prefs.sqlite");
    Services::RegisterComponents();
    Services::InstallHeadless(CommandLine{});
    engine::SceneManager::LoadScene("Start");
    engine::Loop::Step(0.0f);

    std::vector<double> ms;
    for (int i = 0; i < crashes; ++i) {
        engine::SceneManager::LoadScene("Altuvo_Male");
        engine::Loop::Step(0.0f);
        for (int k = 0; k < 90; ++k) engine::Loop::Step(kFrame);
        engine::Node* n = engine::SceneManager::Active().FindAnywhere("GameManager");
        GameManager* gm = n ? n->GetComponent<GameManager>() : nullptr;
        if (!gm) {
            std::fprintf(stderr, "the game scene has no GameManager\n");
            return 1;
        }
        RagdollManager::backAlpha = 0.0f;
        RagdollManager::feetAlpha = 0.0f;
        engine::Loop::Step(kFrame);
        const auto t0 = std::chrono::steady_clock::now();
        gm->buttonSel = 1;
        gm->StartSequence(gm->CrashAnimation());
        const double end = engine::Time::time + kCrashSeconds + 0.1;
        long frames = 0;
        while (!gm->isCrashed && engine::Time::time < end) {
            engine::Loop::Step(kFrame);
            ++frames;
        }
        const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!gm->isCrashed) {
            std::fprintf(stderr, "the crash sequence did not end\n");
            return 1;
        }
        ms.push_back(t);
        std::printf("crash %d: %.1f ms (%ld frames)\n", i + 1, t, frames);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median whole crash: %.1f ms\n", ms[ms.size() / 2]);
    engine::Loop::Shutdown();
    Services::Shutdown();
    engine::Prefs::Close();
    std::filesystem::remove_all(store);
    return 0;
}
