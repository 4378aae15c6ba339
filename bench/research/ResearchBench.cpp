// Cost of logging one research line with a large backlog already stored:
// the durable append alone (the line and upIndex in one commit), and the
// whole SaveLog of a CRASH event (line, append, profile save, offline send).
// The figure must not grow with the backlog.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "profile/ProfileManager.h"
#include "profile/ResearchBacklog.h"

namespace {

const std::string crashDetails =
    "backAlpha:0.82,feetAlpha:1,handsAlpha:0.12;0.88,beltAlpha:0.48,handsInRightPosition:True,bundleVersion:14";

// A data folder with a store holding `lines` backlog lines not yet sent.
class BacklogStore {
public:
    explicit BacklogStore(int lines) {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-bench-research-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        path = pattern;
        engine::Platform::SetDataDir(path);
        if (!engine::Prefs::Open(path / "prefs.sqlite")) return;
        const std::string line = "[MA]0123456789abcdef0123456789abcdef;[05/03/2026][09:07:41][07];sessionId:"
                                 "e56db99fa1a5b24bdd073429d41b1b42,type:CRASH,level:SCN_A," + crashDetails;
        for (int i = 0; i < lines; ++i) engine::Prefs::SetString(ResearchBacklog::LineKey(i), line);
        engine::Prefs::SetInt("upIndex", lines);
        ready = engine::Prefs::Save();
        ProfileManager::downIndex = 0;
        ProfileManager::upIndex = lines;
        ResearchBacklog::Clear();
    }
    ~BacklogStore() {
        engine::Loop::Shutdown();
        engine::Prefs::Close();
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
    bool ready = false;
};

void AppendLine(benchmark::State& state) {
    BacklogStore store(static_cast<int>(state.range(0)));
    if (!store.ready) {
        state.SkipWithError("cannot prepare the store");
        return;
    }
    const std::string line = "[MA]x;[05/03/2026][09:07:41][07];sessionId:s,type:CRASH,level:SCN_A," + crashDetails;
    for (auto _ : state) {
        if (!ResearchBacklog::Append(line)) {
            state.SkipWithError("append refused");
            break;
        }
    }
    state.counters["backlog"] = static_cast<double>(ProfileManager::upIndex - ProfileManager::downIndex);
}
BENCHMARK(AppendLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void SaveLogCrash(benchmark::State& state) {
    BacklogStore store(static_cast<int>(state.range(0)));
    if (!store.ready) {
        state.SkipWithError("cannot prepare the store");
        return;
    }
    engine::Settings::Clear();
    engine::Network::overrideReachable = false;
    ProfileManager::instance = nullptr;
    ProfileManager::sessionId.clear();
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    auto* node = engine::SceneManager::Active().CreateRoot("Profile");
    auto* pm = static_cast<ProfileManager*>(node->AddComponent(std::make_unique<ProfileManager>()));
    ProfileManager::gender = 1;   // so the profile save after each line writes too
    engine::Loop::Step(0.02f);    // opens the session
    for (auto _ : state) pm->SaveLog(ProfileManager::LogType::CRASH, crashDetails);
    state.counters["backlog"] = static_cast<double>(ProfileManager::upIndex - ProfileManager::downIndex);
}
BENCHMARK(SaveLogCrash)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
