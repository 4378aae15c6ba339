// The browser's full-screen control over a real game scene: while the
// player poses it sits clear of the help box, the four handles (at every
// end of their travel) and CRASH at shapes from 4:3 to 21:9; the crash, its
// replay and the results hide it.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <string>
#include <tuple>

#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/FullScreenRequest.h"
#include "game/BeltManager.h"
#include "game/GameManager.h"
#include "game/RagdollManager.h"
#include "tests/support/FullScreenControlCheck.h"

namespace {

struct Case {
    int width, height;
    const char* scene;
};

class GameFullScreenControl : public ::testing::TestWithParam<Case> {
protected:
    GameRun run;
    // Both settings are static. A request armed by an earlier test is dropped here, and TearDown
    // puts both back for the next one.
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
    // Names the case in failure messages, for example "Altuvo_Male 960x720".
    std::string Where() const {
        const Case& c = GetParam();
        return std::string(c.scene) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    }
};

TEST_P(GameFullScreenControl, ClearOfThePosingControlsAndHiddenFromTheCrashOn) {
    const Case& c = GetParam();
    GameRun::StartHeadless(c.width, c.height, c.scene);
    GameRun::RunUntil(3.0);

    // Every end of every handle's travel, one handle at a time.
    struct Pose {
        const char* what;
        float back, feet, belt;
        // Two independent axes, so the corners {0, 0} and {1, 1} together reach both ends of each.
        glm::vec2 hands;
    };
    // Copied before the loop overwrites the static values. Every later pose changes one handle and
    // takes the rest from here.
    const Pose authored{"authored", RagdollManager::backAlpha, RagdollManager::feetAlpha, BeltManager::alpha,
                        RagdollManager::handsAlpha};
    // RunUntil takes an absolute game time, so this continues from the 3.0 s above. Nine poses of
    // 1.5 s each end at 16.5 s.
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
        GameRun::RunUntil(until += 1.5);
        // A handle that is not drawn has no rectangle to collide with, so the layout check would
        // mean little without it. All five must be there first.
        for (const char* handle : {"Hands", "Head", "Feet", "Belt", "CRASH"})
            ASSERT_TRUE(engine::GUI::FindNamedRect(handle).has_value()) << handle << " at " << Where();
        const auto problems = fullscreen_check::Problems();
        EXPECT_TRUE(problems.empty()) << p.what << " at " << Where() << layout_check::Join(problems);
    }

    const auto crash = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(crash.has_value());
    // The last pose of the loop is still set, so the crash runs with the hands at {1, 1}.
    GameRun::Click({crash->x + crash->width * 0.5f, crash->y + crash->height * 0.5f});
    ASSERT_TRUE(GameManager::inCrash) << Where();
    const double pressed = engine::Time::time;
    // Offsets from the click, in rising order because game time only moves forward.
    for (double at : {1.0, 8.0, 12.0, 19.5}) {   // the dive, the impact, the replay, the results
        GameRun::RunUntil(pressed + at);
        // The drawn control and the armed request are separate states. Both must be gone, or a
        // click could still switch the screen with no control in sight.
        EXPECT_FALSE(engine::GUI::FindNamedRect("FullScreen").has_value()) << at << " s after CRASH at " << Where();
        EXPECT_FALSE(engine::FullScreenRequest::Armed().has_value()) << at << " s after CRASH at " << Where();
    }
}

// 960x720 is 4:3, 1280x720 is 16:9 and 1680x720 is 21:9. 640x360 repeats 16:9 at half the width
// and height, where there is the least room.
INSTANTIATE_TEST_SUITE_P(Shapes, GameFullScreenControl,
                         ::testing::Values(Case{960, 720, "Altuvo_Male"}, Case{1280, 720, "Altuvo_Male"},
                                           Case{1680, 720, "Altuvo_Male"}, Case{960, 720, "Altuvo_Female_Alt"},
                                           Case{1680, 720, "Altuvo_Female_Alt"}, Case{640, 360, "Altuvo_Female_Alt"}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs each to be unique, so scene and size are joined
                             // without the space that Where uses.
                             return std::string(info.param.scene) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
