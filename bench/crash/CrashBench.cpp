// A whole crash of the real game scene, headless, as fast as the CPU
// allows: from the press of CRASH to the end of the sequence (17.5 s of
// game time at 60 frames a second: the descent, the impact with its force
// pulse and pushes, the slow-motion replay with its marks, the results).
// The aim is at most 0.25 s of wall time per crash.
//
// Each iteration loads the scene afresh and poses the passenger (not
// timed), then plays the crash. game_s_per_wall_s says how many seconds of
// game time one second of CPU plays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "game/RagdollManager.h"
#include "menu/MainScreen.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kCrashSeconds = 17.5;

// The first scene's objects (profile, texts, menu) over a fresh
// preferences store, as a run of the game has them.
struct Runtime {
    Runtime() {
        setenv("ALTUVO_CONTENT_DIR", ALTUVO_CONTENT_OUT, 0);
        char dir[] = "/tmp/altuvo-bench-crash-XXXXXX";
        if (mkdtemp(dir)) {
            store = std::filesystem::path(dir);
            engine::Prefs::Open(store / "prefs.sqlite");
        }
        Services::RegisterComponents();
        Services::InstallHeadless(CommandLine{});
        engine::SceneManager::LoadScene("Start");
        engine::Loop::Step(0.0f);
    }
    ~Runtime() {
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        if (!store.empty()) std::filesystem::remove_all(store);
    }
    std::filesystem::path store;
};

GameManager* LoadGameScene(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    engine::Loop::Step(0.0f);
    for (int k = 0; k < 90; ++k) engine::Loop::Step(kFrame);   // start sequence, cover away
    engine::Node* n = engine::SceneManager::Active().FindAnywhere("GameManager");
    return n ? n->GetComponent<GameManager>() : nullptr;
}

void BM_WholeCrash(benchmark::State& state) {
    static Runtime runtime;
    const bool injured = state.range(0) != 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameManager* gm = LoadGameScene("Altuvo_Male");
        if (!gm) {
            state.SkipWithError("the game scene has no GameManager");
            break;
        }
        // The brace position, or the upright default, held through the crash.
        RagdollManager::backAlpha = injured ? 0.78f : 0.0f;
        RagdollManager::feetAlpha = injured ? 0.45f : 0.0f;
        engine::Loop::Step(kFrame);
        state.ResumeTiming();

        gm->buttonSel = 1;
        gm->StartSequence(gm->CrashAnimation());
        const double end = engine::Time::time + kCrashSeconds + 0.1;
        while (!gm->isCrashed && engine::Time::time < end) {
            engine::Loop::Step(kFrame);
            ++frames;
        }
        if (!gm->isCrashed) state.SkipWithError("the crash sequence did not end");
    }
    state.counters["frames_per_crash"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(kCrashSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeCrash)->Arg(0)->Arg(1)->ArgName("injured")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
