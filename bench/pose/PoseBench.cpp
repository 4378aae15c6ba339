// One posed frame of the game scene "Altuvo_Male", headless, against the
// physics step it contains. A posed frame is what the pose model adds to a
// 0.02 s frame while the player drags the hands: the per-frame update
// (clamp, smooth, feet, back, hands step with its two reach rays), the late
// step, and one physics step of the whole scene. The aim is at most 3x the
// physics step alone.
//
// - BM_PhysicsStep: one physics step of the loaded scene.
// - BM_PosedFrame: pose model update + late step + one physics step.
// - BM_PosedFrameOverPhysicsStep: both, interleaved in every iteration, and
//   reports posed_over_physics directly; prefer it on a busy machine.
// - BM_WholeFrame: one Loop::Step(0.02) of the scene with everything on it
//   (belt, handles and their GUI passes, camera, crash and replay managers).
//
// The parameters sweep back and forth every frame so the pose, the hands
// and the bodies keep moving; loading the scene is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"

namespace {

constexpr float kDt = 0.02f;

class Game {
public:
    static Game& Get() {
        static Game game;
        return game;
    }
    RagdollManager* rm = nullptr;
    int frame = 0;

    // The handles held on the hands with the back and feet on the move.
    void Sweep() {
        const float t = static_cast<float>(frame++) * kDt;
        RagDollGUI::selected = RagDollGUI::SelectedPart::Hands;
        RagdollManager::handsAlpha = {0.5f + 0.4f * std::sin(t * 1.3f), 0.5f + 0.45f * std::cos(t * 0.9f)};
        RagdollManager::backAlpha = 0.5f + 0.5f * std::sin(t * 0.7f);
        RagdollManager::feetAlpha = 0.5f + 0.5f * std::cos(t * 1.1f);
    }
    void PosedFrame() {
        Sweep();
        engine::Time::deltaTime = kDt;
        rm->Update();
        rm->LateUpdate();
        engine::Physics::Simulate(kDt);
    }

private:
    Game() {
        namespace fs = std::filesystem;
        if (!std::getenv("ALTUVO_CONTENT_DIR")) engine::Resources::SetRoot(ALTUVO_CONTENT_OUT);
        const fs::path dir = fs::temp_directory_path() / ("altuvo-bench-pose-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        engine::Platform::SetDataDir(dir);
        engine::Prefs::Open(dir / "prefs.sqlite");
        engine::Settings::LoadText("[research]\nurl = http://127.0.0.1:9\ntoken = t\nscript = /s.php\n");
        engine::Network::overrideReachable = false;
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        Services::InstallHeadless(opts);
        engine::SceneManager::LoadScene("Start");
        engine::Loop::Step(1.0f / 60.0f);
        engine::SceneManager::LoadScene("Altuvo_Male");
        if (engine::Node* n = engine::SceneManager::Active().FindAnywhere("Ragdoll")) rm = n->GetComponent<RagdollManager>();
        for (int i = 0; i < 60; ++i) engine::Loop::Step(kDt);   // started, posed and settled
        fs::remove_all(dir);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Game& g = Game::Get();
    if (!g.rm) return state.SkipWithError("no passenger in the scene");
    for (auto _ : state) {
        g.Sweep();
        engine::Physics::Simulate(kDt);
    }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_PosedFrame(benchmark::State& state) {
    Game& g = Game::Get();
    if (!g.rm) return state.SkipWithError("no passenger in the scene");
    for (auto _ : state) g.PosedFrame();
}
BENCHMARK(BM_PosedFrame)->Unit(benchmark::kMicrosecond);

void BM_PosedFrameOverPhysicsStep(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    Game& g = Game::Get();
    if (!g.rm) return state.SkipWithError("no passenger in the scene");
    constexpr int kRounds = 50;
    double physics = 0.0, posed = 0.0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int i = 0; i < kRounds; ++i) {
            g.Sweep();
            engine::Physics::Simulate(kDt);
        }
        const auto t1 = clock::now();
        for (int i = 0; i < kRounds; ++i) g.PosedFrame();
        const auto t2 = clock::now();
        physics += std::chrono::duration<double>(t1 - t0).count();
        posed += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["posed_over_physics"] = physics > 0.0 ? posed / physics : 0.0;
}
BENCHMARK(BM_PosedFrameOverPhysicsStep)->Unit(benchmark::kMillisecond);

void BM_WholeFrame(benchmark::State& state) {
    Game& g = Game::Get();
    if (!g.rm) return state.SkipWithError("no passenger in the scene");
    for (auto _ : state) {
        g.Sweep();
        engine::Loop::Step(kDt);
    }
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

} // namespace
