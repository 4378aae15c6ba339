// One frame of the safety briefing headless (the figure posed and animated,
// the eyes and mouth, the director and the aisle path, the masks on their
// tubes rebuilt while they swing, the voice mixed on the loopback device,
// subtitles and the retained pop-up laid out and drawn by the GUI passes),
// against one frame of the empty scene under the menu's information
// screen. The briefing frame also reports the ratio to an empty frame
// measured in the same process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "menu/SafetyBriefing.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Headless {
    Headless() {
        setenv("ALTUVO_CONTENT_DIR", ALTUVO_CONTENT_OUT, 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        char dir[] = "/tmp/altuvo-bench-briefing-XXXXXX";
        if (mkdtemp(dir)) {
            path = dir;
            engine::Platform::SetDataDir(path);
            engine::Prefs::Open(path / "prefs.sqlite");
        }
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        Services::InstallHeadless(opts);
        engine::SceneManager::LoadScene("Start");
        engine::Platform::isEditor = true;
        engine::Loop::Step(0.0f);
    }
    ~Headless() {
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

double EmptyFrameSeconds(int frames) {
    engine::SceneManager::LoadScene("Empty");
    for (int i = 0; i < 180; ++i) engine::Loop::Step(kFrame);   // the menu's start-up is over
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) engine::Loop::Step(kFrame);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_EmptyFrame(benchmark::State& state) {
    Headless h;
    EmptyFrameSeconds(1);
    for (auto _ : state) engine::Loop::Step(kFrame);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_BriefingFrame(benchmark::State& state) {
    Headless h;
    const double empty = EmptyFrameSeconds(600);
    engine::SceneManager::LoadScene("Briefing");
    engine::Loop::Step(kFrame);
    SafetyBriefing* briefing = SafetyBriefing::instance;
    if (!briefing) {
        state.SkipWithError("the Briefing scene did not load");
        return;
    }
    // From the masks' line on: every part of the scene is at work.
    while (briefing->currentLine < 2) engine::Loop::Step(kFrame);
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::Loop::Step(kFrame);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (briefing->currentLine == 4) {   // never reach the end: start again from the masks
            state.PauseTiming();
            briefing->Replay();
            while (briefing->currentLine < 2) engine::Loop::Step(kFrame);
            state.ResumeTiming();
        }
    }
    state.counters["empty_frame_us"] = empty * 1e6;
    state.counters["ratio_to_empty"] = total / static_cast<double>(state.iterations()) / empty;
}
BENCHMARK(BM_BriefingFrame)->Unit(benchmark::kMicrosecond);

} // namespace
