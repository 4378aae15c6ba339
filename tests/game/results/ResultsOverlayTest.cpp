// The results overlay as the controller draws it on the small stage of the
// controller tests: what the repaint pass drew (images by texture, texts by
// content), where, and what a press on its elements does. H = 720, W = 1280.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/DrawCommand.h"
#include "game/ResultsOverlay.h"
#include "menu/LanguageManager.h"
#include "tests/game/controller/CrashStage.h"

namespace {

using crash_test::CrashStage;
using Fader = Utility::Fader;
// The layout is given in fractions of H, even for widths and horizontal offsets. W mostly serves
// as the right edge that the panel is measured from.
constexpr float W = 1280.0f;
constexpr float H = 720.0f;

// Compares position and size separately, each within a twentieth of a pixel, which leaves room
// only for float rounding.
bool Near(const engine::Rect& a, const engine::Rect& b, float eps = 0.05f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.width - b.width) < eps &&
           std::abs(a.height - b.height) < eps;
}

// A test puts the game manager into a state, runs a frame, and then searches the draw commands of
// that frame by texture or by text. Presses go through the input or through named elements, so the
// tests need no access to the overlay's internals.
class ResultsOverlayTest : public CrashStage {
protected:
    // The texts and the avatar are in place before the scene is built, so whatever reads them at
    // start finds them. Derived fixtures that need another scene or progress replace this whole
    // method.
    void SetUp() override {
        LanguageManager::FillDictionary();
        ProfileManager::gender = 1;
        Build(scene);
    }
    // The results of a crash as step 12 leaves them, with the fade-in done.
    void ShowResults() {
        // The state is set directly instead of running the crash sequence. The fader is created at
        // its end value, so the entries stand at their final places in the frame drawn here.
        gm->isCrashed = true;
        gm->showDamage = Fader(1.0f, Fader::Directions::up, 1.0f);
        Frame();
    }
    // Returns copies in drawing order, so the result stays usable after later frames. A null
    // texture gives an empty list and does not match commands that have no texture.
    static std::vector<engine::DrawCommand> ImagesOf(const engine::TexturePtr& t) {
        std::vector<engine::DrawCommand> out;
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.kind == engine::DrawCommand::Kind::Image && t && c.texture == t.get()) out.push_back(c);
        return out;
    }
    // Finds the first text whose whole content matches. A combined line has to be asked for as the
    // combined string.
    static std::optional<engine::DrawCommand> TextOf(const std::string& text) {
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.kind == engine::DrawCommand::Kind::Text && c.text == text) return c;
        return std::nullopt;
    }
    std::string scene = "Altuvo_Male";
};

// --- Injury list ----------------------------------------------------------------------------

TEST_F(ResultsOverlayTest, OneInjuryIsOneLargeEntryAndFourAreStackedSmallerAndCloser) {
    // The numbers after the name are the arguments of Pose. A single entry measures 0.31 H, while
    // four entries measure 0.29 H and stand 0.24 H apart, the first of them starting slightly
    // above the screen.
    struct Case {
        const char* pose;
        float back;
        bool hands;
        float feet, belt;
        std::vector<int> regions;
        std::vector<float> posY;   // fractions of H
        float dim;                 // fraction of H
    } cases[] = {
        {"legs only", 0.0f, true, 1.0f, 0.5f, {3}, {0.18f}, 0.31f},
        {"everything", 1.0f, false, 1.0f, 0.0f, {0, 1, 2, 3}, {-0.02f, 0.22f, 0.46f, 0.70f}, 0.29f},
    };
    // The results stay visible while the loop changes the pose, so the list has to follow the
    // flags and cannot keep its first content.
    ShowResults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        Pose(c.back, c.hands, c.feet, c.belt);
        Frames(2);   // the count follows the flags one pass later
        ASSERT_EQ(gm->damageNumber, static_cast<float>(c.regions.size()));
        for (std::size_t k = 0; k < c.regions.size(); ++k) {
            const int r = c.regions[k];
            // For the single entry d is 0.31 * 720 = 223.2 and posX is 10.8, which puts the icon
            // at x = 10.8 + 0.33 * 223.2 = 84.5 with a side of 162.9.
            const float d = c.dim * H;
            const float posX = 0.015f * H;   // slid in: (-0.3 + 0.315) H
            const float posY = c.posY[k] * H;
            const auto icons = ImagesOf(gm->damagesSingle[r]);
            ASSERT_EQ(icons.size(), 1u) << "region " << r;
            EXPECT_TRUE(Near(icons[0].rect, {posX + 0.33f * d, posY + 0.13f * d, 0.73f * d, 0.73f * d}))
                << "region " << r << " icon at " << icons[0].rect.x << ", " << icons[0].rect.y;
            const auto title = TextOf(gm->titles[r]);
            ASSERT_TRUE(title.has_value()) << "region " << r;
            // Font sizes are cut to whole numbers: 0.16 * 223.2 = 35.7 becomes 35.
            EXPECT_EQ(title->fontSize, static_cast<int>(0.16f * d));
            EXPECT_EQ(title->color, glm::vec4(0, 0, 0, 1)) << "black text";
            const auto hint = TextOf(gm->tips[r]);
            ASSERT_TRUE(hint.has_value()) << "region " << r;
            // The layout's size, or a little less where the hint would pass
            // the card's right border (the arms hint, "legs").
            EXPECT_LE(hint->fontSize, static_cast<int>(0.145f * d));
            EXPECT_GE(hint->fontSize, static_cast<int>(0.85f * 0.145f * d));
            // The border is checked for each wrapped line, because a hint can fit in height and
            // still have one line that is too wide.
            for (const auto& line : hint->lines)
                EXPECT_LE(line.position.x + line.width, posX + (0.32f + 3.04f) * d) << "region " << r;
            const auto bars = ImagesOf(gm->blackRect);
            // All entries share one bar texture, so the bars are told apart by drawing order,
            // which follows the order of the regions.
            ASSERT_EQ(bars.size(), c.regions.size());
            EXPECT_TRUE(Near(bars[k].rect, {posX + 0.85f * d, posY + 0.31f * d, 2.28f * d, 0.015f * d}));
        }
        for (int r = 0; r < 4; ++r) {
            const bool listed = std::find(c.regions.begin(), c.regions.end(), r) != c.regions.end();
            EXPECT_EQ(ImagesOf(gm->damagesSingle[r]).empty(), !listed) << "region " << r;
        }
        EXPECT_TRUE(ImagesOf(gm->goodEnd[0]).empty()) << "no success window beside injuries";
    }
}

// Uses the pose with only the legs injured, so region 3 is the single large entry and its icon
// shows the movement of the whole card.
TEST_F(ResultsOverlayTest, EntriesSlideInFromTheLeftAsTheResultsFadeIn) {
    Pose(0.0f, true, 1.0f, 0.5f);
    gm->isCrashed = true;
    gm->showDamage = Fader(0.0f, Fader::Directions::up, 1.0f);
    gm->showDamage.StartFading();
    std::vector<float> xs;
    for (int k = 0; k < 70; ++k) {
        Frame();
        const auto icons = ImagesOf(gm->damagesSingle[3]);
        // Frames in which the icon is not drawn are skipped, and the count below makes sure enough
        // of them remain.
        if (!icons.empty()) xs.push_back(icons[0].rect.x);
    }
    ASSERT_GT(xs.size(), 50u);
    // Equal neighbours are allowed, since the entry rests once the fade has ended.
    for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_GE(xs[k], xs[k - 1]);
    // The card starts at -0.3 H, so the icon begins near -216 + 73.7 = -142 pixels.
    EXPECT_LT(xs.front(), 0.0f) << "starts beyond the left edge";
    EXPECT_NEAR(xs.back(), (0.015f + 0.33f * 0.31f) * H, 0.05f);
}

// --- Panel and main button ------------------------------------------------------------------

TEST_F(ResultsOverlayTest, MainButtonIsTheNamedCrashElementInBothLooks) {
    const auto posing = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(posing.has_value());
    // QuadRect takes the centre, so the button is centred at x = 1280 - 105.1 = 1174.9 and y =
    // 619.2.
    EXPECT_TRUE(Near(*posing, Utility::QuadRect(W - 0.146f * H, 0.86f * H, 0.28f * H, 1.0f)));
    EXPECT_EQ(ImagesOf(gm->buttonCrash[0]).size(), 1u);

    // The pose has to cause injuries, because after an uninjured crash the panel does not come
    // back and there would be no button to compare.
    Pose(1.0f, false, 1.0f, 0.5f);
    ShowResults();
    RunFor(1.0);
    EXPECT_EQ(ImagesOf(gm->buttonReset[0]).size(), 1u) << "try again after an injured crash";
    EXPECT_TRUE(ImagesOf(gm->buttonCrash[0]).empty());
    const auto tryAgain = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(tryAgain.has_value());
    EXPECT_TRUE(Near(*tryAgain, *posing)) << "slid back in where CRASH stood";
}

// Before the results the slide is five times the eased crash clock, so 0.1 gives 0.5 and the panel
// is out at 0.2. After a crash with injuries it is one minus the eased fade-in, which brings the
// panel back. Without injuries it stays at five times the clock.
TEST_F(ResultsOverlayTest, PanelLeavesWithTheCrashAndReturnsOnlyAfterInjuries) {
    struct Case {
        bool isCrashed;
        float damages, crashCos, showCos;
        float slide;
    } cases[] = {{false, 0, 0, 0, 0},   {false, 0, 0.1f, 0, 0.5f},  {false, 4, 0.2f, 0, 1.0f},
                 {true, 0, 1.0f, 1.0f, 5.0f}, {true, 2, 1.0f, 0.0f, 1.0f}, {true, 2, 1.0f, 1.0f, 0.0f}};
    // The third row has four injuries before the crash and still follows the clock: the count
    // matters only once isCrashed is set.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ResultsOverlay::PanelSlide(c.isCrashed, c.damages, c.crashCos, c.showCos), c.slide);
    // A slide of 1 moves the panel by 0.33 H, so its left edge lands exactly on the right edge of
    // the screen.
    EXPECT_TRUE(Near(ResultsOverlay::PanelRect(W, H, 0.0f), {W - 0.33f * H, 0.684f * H, 0.38f * H, 0.38f * H}));
    EXPECT_TRUE(Near(ResultsOverlay::PanelRect(W, H, 1.0f), {W, 0.684f * H, 0.38f * H, 0.38f * H}));

    PerfectPose();
    ShowResults();
    gm->crashFader = Fader(1.0f, Fader::Directions::up, 4.0f);   // the crash clock has run out
    Frame();
    EXPECT_FLOAT_EQ(gm->lowGuiSlider, 5.0f) << "after an uninjured crash the panel stays out";
    const auto out = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(out.has_value());
    // The slide is 5, but the button has moved by 0.326 H only once. Its centre is then at 1409.6
    // and its left edge at about 1308.8, already outside the 1280 wide screen.
    EXPECT_NEAR(out->center().x, W - 0.146f * H + 0.326f * H, 0.05f);
}

TEST_F(ResultsOverlayTest, AircraftIconDivesWithTheDescentAndBreaksAtTheImpact) {
    // Look 0 is the whole aircraft and look 1 the broken one. The empty result means that the look
    // was not drawn in the last frame.
    auto icon = [&](int look) {
        const auto images = ImagesOf(gm->plane[look]);
        return images.empty() ? std::optional<engine::Rect>{} : images[0].rect;
    };
    ASSERT_TRUE(icon(0).has_value());
    EXPECT_TRUE(Near(*icon(0), Utility::QuadRect(W - 0.159f * H, 0.66f * H, 0.246f * H, 1.0f)));
    EXPECT_FALSE(icon(1).has_value());
    // Setting the clock directly to the halfway point checks the exact boundary: 0.5 still shows
    // the whole aircraft and 0.51 the broken one.
    gm->crashFader = Fader(0.5f, Fader::Directions::up, 4.0f);   // at the impact, eased 0.5
    Frame();
    ASSERT_TRUE(icon(0).has_value()) << "the broken look comes only past the impact";
    EXPECT_TRUE(Near(*icon(0), Utility::QuadRect(0.67f * W, 0.944f * H, 0.246f * H, 1.0f)));
    gm->crashFader = Fader(0.51f, Fader::Directions::up, 4.0f);
    Frame();
    EXPECT_TRUE(icon(1).has_value());
    EXPECT_FALSE(icon(0).has_value());
}

TEST_F(ResultsOverlayTest, ReplayShowsVignetteAndBadgeInsteadOfThePanel) {
    gm->inReplay = true;
    Frame();
    const auto vignette = ImagesOf(gm->vignetting);
    ASSERT_EQ(vignette.size(), 1u);
    EXPECT_TRUE(Near(vignette[0].rect, {0, 0, W, H}));
    const auto badge = ImagesOf(gm->replay);
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_TRUE(Near(badge[0].rect, Utility::QuadRect(0.16f * H, 0.06f * H, 0.25f * H, 0.25f)));
    EXPECT_FLOAT_EQ(badge[0].color.a, 0.5f);
    EXPECT_TRUE(ImagesOf(gm->buttonCrash[0]).empty());
    // The name has to disappear along with the picture, so that nothing can be pressed where the
    // button stood.
    EXPECT_FALSE(engine::GUI::FindNamedRect("CRASH").has_value());
}

// --- Press on CRASH ----------------------------------------------------------------------------

TEST_F(ResultsOverlayTest, CrashStartsOnlyWhenInteractionIsAllowedNoHandleIsDraggedAndTheCameraRests) {
    // The case that starts the crash comes last, because a running sequence would block the
    // presses of any case after it.
    struct Case {
        const char* when;
        bool allow;
        RagDollGUI::SelectedPart selected;
        bool cameraBlending;
        bool starts;
    } cases[] = {
        {"interaction not allowed", false, RagDollGUI::SelectedPart::None, false, false},
        {"a handle is dragged", true, RagDollGUI::SelectedPart::Hands, false, false},
        {"the camera blends to or from the belt view", true, RagDollGUI::SelectedPart::None, true, false},
        {"posing, all clear", true, RagDollGUI::SelectedPart::None, false, true},
    };
    // The place of the button is read once while posing and serves for all cases.
    const auto rect = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(rect.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        MainScreen::allowInteraction = c.allow;
        RagDollGUI::selected = c.selected;
        // A blend of 100 s stays close to its beginning during the two frames of a case, while a
        // fader created at 1 counts as a camera at rest.
        CameraManager::cameraFader = Fader(c.cameraBlending ? 0.0f : 1.0f, Fader::Directions::up, 100.0f);
        if (c.cameraBlending) CameraManager::cameraFader.StartFading();
        const glm::vec2 at = rect->center();
        Frame([at] {
            engine::Input::MoveMouse(at);
            engine::Input::SetMouseButton(0, true);
        });
        // The handle is let go before the release frame, and the button is released after every
        // case, so the next case begins with a fresh press.
        RagDollGUI::selected = RagDollGUI::SelectedPart::None;
        Frame([] { engine::Input::SetMouseButton(0, false); });
        EXPECT_EQ(GameManager::inCrash, c.starts);
        EXPECT_EQ(gm->buttonSel, c.starts ? 1 : 0);
    }
}

TEST_F(ResultsOverlayTest, HeldPointerStartsOneSequenceEvenWhenItSlidOntoTheButton) {
    MainScreen::allowInteraction = true;
    const auto rect = engine::GUI::FindNamedRect("CRASH");
    ASSERT_TRUE(rect.has_value());
    // Pressed beside the button, then moved onto it while held.
    Frame([] {
        engine::Input::MoveMouse({100.0f, 100.0f});
        engine::Input::SetMouseButton(0, true);
    });
    EXPECT_FALSE(GameManager::inCrash);
    const glm::vec2 at = rect->center();
    // Only the pointer moves here. The button is still down from the previous frame, and holding
    // it over CRASH is enough to start.
    Frame([at] { engine::Input::MoveMouse(at); });
    EXPECT_TRUE(GameManager::inCrash);
    EXPECT_EQ(ImagesOf(gm->buttonCrash[1]).size(), 1u) << "the pressed look while the sequence runs";
    // Still held for a while: buttonSel keeps a second sequence from starting.
    const Fader clock = gm->crashFader;
    Frames(30);
    EXPECT_GT(gm->crashFader.GetValue(), clock.GetValue()) << "the running crash clock was not replaced";
    // The crash clock runs for 4 s, so 30 frames add 30 * dt / 4. A second start in between would
    // have begun again from zero and left a smaller value.
    EXPECT_NEAR(gm->crashFader.GetValue(), 30.0f * dt / 4.0f, 1e-4f);
}

// --- Success window ------------------------------------------------------------------------------

struct SuccessCase {
    const char* scene;
    // The tests pass this minus one to NextScene: 0, 1 and 2 become -1, 0 and 1.
    int levelSolved;
    // The value 1 selects the male pictures and any other value used here, including -1, the
    // female ones.
    int gender;
    bool choice;            // both images are pressable, the chosen one larger
    const char* second;     // text key of the second line
    const char* unharmed;   // text key after "Congratulations"
    const char* next;       // the scene Next loads
};

// Repeats the setup of the base fixture without calling it, because scene, avatar and progress
// must be known before Build. The perfect pose leaves no injuries, which is the condition for the
// success window.
class SuccessWindowTest : public ResultsOverlayTest, public ::testing::WithParamInterface<SuccessCase> {
protected:
    void SetUp() override {
        const SuccessCase& c = GetParam();
        scene = c.scene;
        LanguageManager::FillDictionary();
        ProfileManager::gender = c.gender;
        ProfileManager::levelSolved = c.levelSolved;
        Build(scene);
        PerfectPose();
        ShowResults();
    }
};

// Checks the window from top to bottom, then the reaction to presses, and finally the scene
// change. The presses come last because they alter the selection and leave the scene.
TEST_P(SuccessWindowTest, ShowsTheChoiceOrTheFixedPicturesAndNextLoadsTheTarget) {
    const SuccessCase& c = GetParam();
    const float imgDim = 0.23f * H;
    // The middle of the window's column, 0.57 * 720 = 410.4, on which the picture, the pair of
    // scenario images and the Next button are centred.
    const float mid = 0.09f * H + 0.48f * H;
    EXPECT_EQ(ImagesOf(gm->goodEnd[c.gender == 1 ? 0 : 1]).size(), 1u);
    EXPECT_TRUE(ImagesOf(gm->goodEnd[c.gender == 1 ? 1 : 0]).empty());
    const auto picture = ImagesOf(gm->goodEnd[c.gender == 1 ? 0 : 1]);
    EXPECT_TRUE(Near(picture[0].rect, {mid - imgDim / 2.0f, 0.01f * H, imgDim, imgDim}));
    // The two texts are joined without a separator and drawn as one command, so they are looked up
    // as one string.
    const std::string first =
        LanguageManager::GetStringItem("Congratulations") + LanguageManager::GetStringItem(c.unharmed);
    const auto firstText = TextOf(first);
    ASSERT_TRUE(firstText.has_value());
    EXPECT_EQ(firstText->fontSize, static_cast<int>(0.05f * H));
    EXPECT_EQ(firstText->color, ResultsOverlay::successTextColor);
    EXPECT_TRUE(TextOf(LanguageManager::GetStringItem(c.second)).has_value()) << c.second;

    const glm::vec2 a{mid - 0.15f * H, 0.16f * H + 0.48f * H};
    const glm::vec2 b{mid + 0.15f * H, a.y};
    // A value of 1 stands for the second image, scenario B, and 0 for the first.
    const bool bChosen = gm->scenarioActivated == 1;
    if (c.choice) {
        // Texture 0 is the look of the chosen image and 1 that of the other. The chosen one is
        // also drawn 1.1 times larger, and the other at an opacity of 0.7.
        const auto& A = ImagesOf(gm->scenarioButtons[0][bChosen ? 1 : 0]);
        const auto& B = ImagesOf(gm->scenarioButtons[1][bChosen ? 0 : 1]);
        ASSERT_EQ(A.size(), 1u);
        ASSERT_EQ(B.size(), 1u);
        EXPECT_TRUE(Near(A[0].rect, Utility::QuadRect(a.x, a.y, imgDim * (bChosen ? 1.0f : 1.1f), 1.0f)));
        EXPECT_TRUE(Near(B[0].rect, Utility::QuadRect(b.x, b.y, imgDim * (bChosen ? 1.1f : 1.0f), 1.0f)));
        EXPECT_FLOAT_EQ(A[0].color.a, bChosen ? 0.7f : 1.0f);
    } else {
        // Without a choice the first image carries its third look, ticked and dimmed, and the
        // second is enlarged as the one to play next.
        const auto ticked = ImagesOf(gm->scenarioButtons[0][2]);
        const auto second = ImagesOf(gm->scenarioButtons[1][0]);
        ASSERT_EQ(ticked.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_TRUE(Near(ticked[0].rect, Utility::QuadRect(a.x, a.y, imgDim, 1.0f)));
        EXPECT_FLOAT_EQ(ticked[0].color.a, 0.7f);
        EXPECT_TRUE(Near(second[0].rect, Utility::QuadRect(b.x, b.y, 1.1f * imgDim, 1.0f)));
    }
    const auto nextRect = engine::GUI::FindNamedRect("NEXT");
    ASSERT_TRUE(nextRect.has_value());
    EXPECT_TRUE(Near(*nextRect, {mid - 0.22f * H, 0.78f * H, 0.44f * H, 0.11f * H}));

    // A press on the image not chosen chooses it, where there is a choice.
    const int before = gm->scenarioActivated;
    ASSERT_TRUE(PressOn(before == 1 ? "ScenarioA" : "ScenarioB"));
    // With a choice the press flips the value between 0 and 1. With fixed pictures the element can
    // still be pressed, but the selection must not change.
    EXPECT_EQ(gm->scenarioActivated, c.choice ? 1 - before : before);
    if (c.choice) {
        // The preselection is restored, because the expected next scene depends on it.
        ASSERT_TRUE(PressOn(before == 1 ? "ScenarioB" : "ScenarioA"));   // back to the preselection
    }
    EXPECT_EQ(ResultsOverlay::NextScene(c.levelSolved - 1, gm->scenarioActivated, c.gender), c.next);

    // Starting from Select makes the change to Presentation visible, which happens only when
    // exactly one level is solved.
    MainScreen::menuState = MainScreen::MenuState::Select;
    MainScreen::allowInteraction = true;
    ASSERT_TRUE(PressOn("NEXT"));
    EXPECT_FALSE(MainScreen::allowInteraction);
    EXPECT_EQ(MainScreen::menuState,
              c.levelSolved == 1 ? MainScreen::MenuState::Presentation : MainScreen::MenuState::Select);
    EXPECT_EQ(MainScreen::inOut.GetDirection(), Utility::Fader::Directions::up) << "the wait cover comes first";
    // The press alone does not change the scene. It waits until the cover has closed.
    EXPECT_EQ(engine::SceneManager::ActiveName(), c.scene);
    // Both flags are set so that the checks after the load can tell that Next cleared them.
    MainScreen::presScreenShowed = MainScreen::presScreenSecondShowed = true;
    RunFor(1.05);
    EXPECT_EQ(engine::SceneManager::ActiveName(), c.next);
    EXPECT_FALSE(MainScreen::presScreenShowed);
    EXPECT_FALSE(MainScreen::presScreenSecondShowed);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, SuccessWindowTest,
    ::testing::Values(
        // Scenario A just passed: B is next, fixed pictures.
        SuccessCase{"Altuvo_Male", 1, 1, false, "TryNext", "You_Unharmed_M", "Altuvo_Male_Alt"},
        SuccessCase{"Altuvo_Female", 1, 2, false, "TryNext", "You_Unharmed_F", "Altuvo_Female_Alt"},
        // Both passed: a choice, B preselected in A and A preselected in B.
        SuccessCase{"Altuvo_Male", 2, 1, true, "Select", "You_Unharmed_M", "Altuvo_Male_Alt"},
        SuccessCase{"Altuvo_Female_Alt", 2, -1, true, "Select", "You_Unharmed_F", "Altuvo_Female"},
        // Scenario B uninjured before A was passed: back to A.
        SuccessCase{"Altuvo_Male_Alt", 0, 1, false, "TryNext", "You_Unharmed_M", "Altuvo_Male"}));

// In these rows, version 0 leads to scenario B whatever the selection says, version 1 follows the
// selection, and -1 leads back to scenario A. An avatar of 1 gives the male scene, while 2 and -1
// both give the female one.
TEST(NextSceneTest, TargetsPerProgressChoiceAndAvatar) {
    struct Case {
        int version, scenarioActivated, gender;
        const char* scene;
    } cases[] = {
        {0, 0, 1, "Altuvo_Male_Alt"},  {0, 1, 2, "Altuvo_Female_Alt"}, {1, 0, 1, "Altuvo_Male"},
        {1, 1, 1, "Altuvo_Male_Alt"},  {1, 0, 2, "Altuvo_Female"},     {-1, 0, 1, "Altuvo_Male"},
        {-1, 0, -1, "Altuvo_Female"},  {1, 1, -1, "Altuvo_Female_Alt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultsOverlay::NextScene(c.version, c.scenarioActivated, c.gender), c.scene)
            << c.version << " " << c.scenarioActivated << " " << c.gender;
}

} // namespace
