// What a player's machine spends: a posed game-scene frame drawn offscreen
// at 1280x720 (draw calls and triangles per frame as counters, with the
// static meshes merged and, for comparison, without), the idle
// welcome screen's CPU per second of wall time with frame pacing on, the
// start-up to the first frame of a game scene headless, and resident memory
// after one and after ten loads of a game scene. Run with
// SDL_VIDEODRIVER=offscreen without a display.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Node.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatcher.h"
#include "menu/MainScreen.h"
#include "profile/ProfileManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The surroundings of one benchmark: environment, a temporary data folder with its own
// preferences, and the registered components. The benchmark itself installs a window or the
// headless services afterwards; the destructor takes everything down.
struct Store {
    Store() {
        // The final 0 keeps a variable that is already set, so the caller's environment wins over
        // these defaults.
        setenv("ALTUVO_CONTENT_DIR", ALTUVO_CONTENT_OUT, 0);
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        char dir[] = "/tmp/altuvo-bench-frame-XXXXXX";
        // mkdtemp writes the real name into dir. If it fails, path stays empty, no preferences are
        // opened here, and the destructor removes nothing.
        if (mkdtemp(dir)) {
            path = dir;
            engine::Platform::SetDataDir(path);
            engine::Prefs::Open(path / "prefs.sqlite");
        }
        Services::RegisterComponents();
    }
    ~Store() {
        // The loop stops before the services go, and the preferences are closed before the folder
        // holding their file is deleted.
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

// A development start straight into the scene, run until the cover is away.
void StartGameScene(const char* scene) {
    // The Start scene gets one zero-length frame before the game scene is loaded, so its objects
    // exist by then. levelSolved is set after that frame, so nothing the frame does can overwrite
    // it.
    engine::SceneManager::LoadScene("Start");
    engine::Platform::isEditor = true;
    engine::Loop::Step(0.0f);
    ProfileManager::levelSolved = 0;
    engine::SceneManager::LoadScene(scene);
    engine::Loop::Step(0.0f);
}

// User plus system time of all threads so far; only differences between two calls are meaningful.
// For example, 1 s 250000 us user and 0 s 500000 us system give 1.75.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes are 100 MiB.
// If the file cannot be read, the result is 0.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_PosedGameFrameOffscreen(benchmark::State& state) {
    Store store;
    CommandLine opts;
    opts.width = 1280;
    opts.height = 720;
    opts.dt = kFrame;
    if (!Services::InstallWindow(opts)) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    StartGameScene("Altuvo_Male");
    for (int i = 0; i < 150; ++i) engine::Loop::Step(kFrame);   // presentation taken as read, cover away
    // Null when the current renderer is not a GlRenderer; the breakdown and the draw counters are
    // then left out.
    auto* gl = dynamic_cast<engine::GlRenderer*>(engine::Renderer::Current());
    // Taken after the warm-up frames, so loading and the start sequence do not count.
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) engine::Loop::Step(kFrame);
    state.counters["process_cpu_ms_per_frame"] =
        1000.0 * (ProcessCpuSeconds() - cpu0) / static_cast<double>(state.iterations());
    // With FRAME_BREAKDOWN set, prints the 25 heaviest mesh and node pairs of the last frame to
    // stderr. Each entry sums draws and triangles over all views, so a mesh drawn in two views
    // counts twice.
    if (std::getenv("FRAME_BREAKDOWN") && gl) {
        std::map<std::string, std::pair<int, long>> by;
        for (const auto& v : gl->LastViews())
            for (const auto& it : v.items) {
                auto& e = by[it.mesh->name + (it.renderer && it.renderer->node ? " @" + it.renderer->node->name : "")];
                e.first++;
                // The triangle list holds three indices per triangle.
                e.second += static_cast<long>(it.mesh->triangles.size() / 3);
            }
        std::vector<std::pair<long, std::string>> top;
        for (auto& [k, e] : by) top.push_back({e.second, k + " x" + std::to_string(e.first)});
        // Sorting through reverse iterators puts the largest triangle count first.
        std::sort(top.rbegin(), top.rend());
        for (std::size_t i = 0; i < top.size() && i < 25; ++i) std::fprintf(stderr, "%8ld %s\n", top[i].first, top[i].second.c_str());
        std::fprintf(stderr, "views %zu\n", gl->LastViews().size());
    }
    if (gl) {
        // Read before the unbatched step below, which replaces both figures.
        state.counters["drawCalls"] = gl->lastDrawCalls;
        state.counters["triangles"] = gl->lastTriangles;
        // The same frame with every static mesh drawn on its own.
        engine::StaticBatcher::enabled = false;
        engine::Loop::Step(kFrame);
        state.counters["drawCalls_unbatched"] = gl->lastDrawCalls;
        state.counters["triangles_unbatched"] = gl->lastTriangles;
        // The switch is shared by the whole process, so it is put back for the benchmarks that
        // follow.
        engine::StaticBatcher::enabled = true;
    }
}
// One run: a second window in one process would need the GUI backend started anew.
BENCHMARK(BM_PosedGameFrameOffscreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

void BM_IdleWelcomeCpuPerWallSecond(benchmark::State& state) {
    Store store;
    CommandLine opts;
    opts.width = 1280;
    opts.height = 720;
    if (!Services::InstallWindow(opts)) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    engine::SceneManager::LoadScene("Start");
    // Runs the start-up untimed until the first menu stands uncovered, so only the idle screen is
    // measured.
    while (!(MainScreen::menuState == MainScreen::MenuState::First && MainScreen::CoverIsAway()))
        Services::WindowFrame(opts);
    double cpu = 0, wall = 0;
    // Each iteration draws frames for 2 s of wall time. Time spent waiting adds to wall but not to
    // cpu: 0.2 CPU seconds over 4 s would report 0.05 cores.
    for (auto _ : state) {
        const double c0 = ProcessCpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - w0 < std::chrono::seconds(2)) Services::WindowFrame(opts);
        cpu += ProcessCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    state.counters["cores"] = cpu / wall;   // CPU seconds per wall second, every thread of the process
}
BENCHMARK(BM_IdleWelcomeCpuPerWallSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_StartupToFirstGameFrameHeadless(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the timed part, so opening the preferences and registering the components
        // count as start-up.
        Store store;
        Services::InstallHeadless(CommandLine{});
        StartGameScene("Altuvo_Male");
        engine::Loop::Step(kFrame);
        state.PauseTiming();
        // Teardown is kept out of the time. The Store destructor makes both calls again, so they
        // must tolerate being called twice.
        engine::Loop::Shutdown();
        Services::Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstGameFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResidentMemoryOverSceneLoads(benchmark::State& state) {
    Store store;
    Services::InstallHeadless(CommandLine{});
    double afterFirst = 0, afterTenth = 0;
    for (auto _ : state) {
        StartGameScene("Altuvo_Male");
        for (int load = 1; load <= 10; ++load) {
            for (int i = 0; i < 30; ++i) engine::Loop::Step(kFrame);
            // Memory is read in the Empty scene both times, so the two figures compare like with
            // like and growth between them is what the loads left behind.
            engine::SceneManager::LoadScene("Empty");
            engine::Loop::Step(kFrame);
            if (load == 1) afterFirst = ResidentMiB();
            if (load < 10) {
                // Odd loads are followed by the female scene and even ones by the male, so loads 1
                // to 10 alternate male, female, and end on female. The tenth is followed by no
                // further scene.
                engine::SceneManager::LoadScene(load % 2 ? "Altuvo_Female_Alt" : "Altuvo_Male");
                engine::Loop::Step(0.0f);
            }
        }
        afterTenth = ResidentMiB();
    }
    state.counters["rss_MiB_after_1"] = afterFirst;
    state.counters["rss_MiB_after_10"] = afterTenth;
}
// A single iteration, because in a second one the first reading would already include ten earlier
// loads.
BENCHMARK(BM_ResidentMemoryOverSceneLoads)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

