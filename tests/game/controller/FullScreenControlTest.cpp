// The browser's full-screen control over a real game scene: while the
// player poses it sits clear of the help box, the four handles (at every
// end of their travel) and CRASH at shapes from 4:3 to 21:9; the crash, its
// replay and the results hide it.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <string>
#include <tuple>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/FrameService.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/platform/FullScreenRequest.h"
#include "engine/platform/Platform.h"
#include "game/BeltManager.h"
#include "game/GameManager.h"
#include "game/RagdollManager.h"
#include "profile/ProfileManager.h"
#include "tests/support/FullScreenControlCheck.h"

namespace {

struct Case {
    int width, height;
    const char* scene;
};

class GameFullScreenControl : public ::testing::TestWithParam<Case> {
protected:
    GameRun run;
    void SetUp() override {
        run.Open("altuvo-fullscreen");
        engine::FullScreenRequest::offerEverywhere = true;
        engine::FullScreenRequest::Disarm();
    }
    void TearDown() override {
        engine::FullScreenRequest::offerEverywhere = false;
        engine::FullScreenRequest::Disarm();
        run.Close();
    }
    static void RunUntil(double seconds) {
        while (engine::Time::time < seconds) engine::Loop::Step(1.0f / 60.0f);
    }
    std::string Where() const {
        const Case& c = GetParam();
        return std::string(c.scene) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    }
};

TEST_P(GameFullScreenControl, ClearOfThePosingControlsAndHiddenFromTheCrashOn) {
    const Case& c = GetParam();
    Services::RegisterComponents();
    CommandLine opts;
    opts.headless = true;
    opts.width = c.width;
    opts.height = c.height;
    Services::InstallHeadless(opts);
    engine::SceneManager::LoadScene("Start");
    engine::Platform::isEditor = true;
    engine::Loop::Step(0.0f);
    ProfileManager::levelSolved = 0;
    engine::SceneManager::LoadScene(c.scene);
    engine::Loop::Step(0.0f);
    RunUntil(3.0);

    // Every end of every handle's travel, one handle at a time.
    struct Pose {
        const char* what;
        float back, feet, belt;
        glm::vec2 hands;
    };
    const Pose authored{"authored", RagdollManager::backAlpha, RagdollManager::feetAlpha, BeltManager::alpha,
                        RagdollManager::handsAlpha};
    double until = 3.0;
    for (const Pose& p : {authored, Pose{"back bent", 0, authored.feet, authored.belt, authored.hands},
                          Pose{"back upright", 1, authored.feet, authored.belt, authored.hands},
                          Pose{"feet back", authored.back, 0, authored.belt, authored.hands},
                          Pose{"feet forward", authored.back, 1, authored.belt, authored.hands},
                          Pose{"belt low", authored.back, authored.feet, 0, authored.hands},
                          Pose{"belt high", authored.back, authored.feet, 1, authored.hands},
                          Pose{"hands high front", authored.back, authored.feet, authored.belt, {0, 0}},
                          Pose{"hands low back", authored.back, authored.feet, authored.belt, {1, 1}}}) {
        RagdollManager::backAlpha = p.back;
        RagdollManager::feetAlpha = p.feet;
        BeltManager::alpha = p.belt;
        RagdollManager::handsAlpha = p.hands;
        RunUntil(until += 1.5);
        for (const char* handle : {"Hands", "Head", "Feet", "Belt", "CRASH"})
            ASSERT_TRUE(engine::GUI::FindNamedRect(handle).has_value()) << handle << " at " << Where();
        const auto problems = fullscreen_check::Problems();
        EXPECT_TRUE(problems.empty()) << p.what << " at " << Where() << layout_check::Join(problems);
    }

    const auto crash = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(crash.has_value());
    struct Click : engine::FrameService {
        glm::vec2 at;
        int frame = 0;
        void PollInput() override {
            engine::Input::BeginFrame(engine::Time::frameCount);
            engine::Input::MoveMouse(at);
            if (frame == 0) engine::Input::SetMouseButton(0, true);
            if (frame == 1) engine::Input::SetMouseButton(0, false);
            ++frame;
        }
    } click;
    click.at = {crash->x + crash->width * 0.5f, crash->y + crash->height * 0.5f};
    engine::Loop::AddService(&click);
    engine::Loop::Step(1.0f / 60.0f);
    engine::Loop::Step(1.0f / 60.0f);
    engine::Loop::RemoveService(&click);
    ASSERT_TRUE(GameManager::inCrash) << Where();
    const double pressed = engine::Time::time;
    for (double at : {1.0, 8.0, 12.0, 19.5}) {   // the dive, the impact, the replay, the results
        RunUntil(pressed + at);
        EXPECT_FALSE(engine::GUI::FindNamedRect("FullScreen").has_value()) << at << " s after CRASH at " << Where();
        EXPECT_FALSE(engine::FullScreenRequest::Armed().has_value()) << at << " s after CRASH at " << Where();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameFullScreenControl,
                         ::testing::Values(Case{960, 720, "Altuvo_Male"}, Case{1280, 720, "Altuvo_Male"},
                                           Case{1680, 720, "Altuvo_Male"}, Case{960, 720, "Altuvo_Female_Alt"},
                                           Case{1680, 720, "Altuvo_Female_Alt"}, Case{640, 360, "Altuvo_Female_Alt"}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
