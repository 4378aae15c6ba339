// The game scene's overlay at landscape shapes from 4:3 to 21:9 in both
// languages: the handles, the help box and CRASH while posing, and the four
// injury cards after a crash in the authored (wrong) posture, every text
// inside its card and nothing past the screen's edges.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <string>
#include <tuple>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gui/GUI.h"
#include "game/GameManager.h"
#include "menu/LanguageManager.h"
#include "tests/support/LayoutCheck.h"

namespace {

using Language = LanguageManager::Language;

struct Case {
    int width, height;
    Language language;
    const char* scene;
};

class OverlayLayout : public ::testing::TestWithParam<Case> {
protected:
    GameRun run;
    void SetUp() override { run.Open("altuvo-overlay"); }
    void TearDown() override { run.Close(); }
    std::string Where() const {
        const Case& c = GetParam();
        return std::string(c.scene) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
               (c.language == Language::IT ? " IT" : " EN");
    }
};

TEST_P(OverlayLayout, HandlesAndInjuryCardsStayInsideTheScreenAndTheirCards) {
    const Case& c = GetParam();
    GameRun::StartHeadless(c.width, c.height, c.scene, [&] { LanguageManager::gameLanguage = c.language; });
    engine::Node* n = engine::SceneManager::Active().FindAnywhere("GameManager");
    ASSERT_NE(n, nullptr);
    GameManager* gm = n->GetComponent<GameManager>();

    GameRun::RunUntil(3.0);
    for (const char* handle : {"Hands", "Head", "Feet", "Belt", "CRASH"})
        EXPECT_TRUE(engine::GUI::FindNamedRect(handle).has_value()) << handle << " at " << Where();
    auto problems = layout_check::Problems();
    EXPECT_TRUE(problems.empty()) << "posing at " << Where() << layout_check::Join(problems);

    const auto crash = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(crash.has_value());
    GameRun::RunUntil(4.0);
    // A click on CRASH as a player makes it: press and release on it.
    GameRun::Click({crash->x + crash->width * 0.5f, crash->y + crash->height * 0.5f});
    ASSERT_TRUE(GameManager::inCrash) << Where();

    GameRun::RunUntil(4.0 + 19.5);   // the results have faded in
    ASSERT_TRUE(gm->isCrashed) << Where();
    ASSERT_GE(gm->damageNumber, 1.0f) << "the authored posture is not a brace position";
    // The broken aircraft icon ends its fall on the bottom edge, half
    // below it: that is the crash it shows.
    problems = layout_check::Problems({"GUI/Plane_Break"});
    EXPECT_TRUE(problems.empty()) << "results at " << Where() << layout_check::Join(problems);
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* scene : {"Altuvo_Male", "Altuvo_Female_Alt"})
        for (Language language : {Language::EN, Language::IT})
            for (auto [w, h] : {std::pair{960, 720}, std::pair{1280, 720}, std::pair{1680, 720}})
                cases.push_back(Case{w, h, language, scene});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverlayLayout, ::testing::ValuesIn(Cases()), [](const auto& info) {
    const Case& c = info.param;
    return std::string(c.scene) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
           (c.language == Language::IT ? "_IT" : "_EN");
});

} // namespace
