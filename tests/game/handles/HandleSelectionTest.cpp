// The handles on a small stage: a camera, four body points placed where
// their icons cannot overlap, the pointer manager and the GUI passes of
// real frames. Presses go through the engine's input like a window's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/FrameService.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "menu/MainScreen.h"
#include "menu/MousePointerManager.h"
#include "tests/support/FrameInput.h"
#include "tests/support/GameState.h"

namespace {

using Part = RagDollGUI::SelectedPart;
using engine::Input;

// The fixed time of one step, so a count of frames is a known time: 15 frames are a quarter of a
// second.
constexpr float kFrame = 1.0f / 60.0f;

// GUI points (1280 x 720) of the four body points; with 144-pixel icons
// none of the icons or lines overlap another handle's.
const glm::vec2 kHandsAt{500, 200};
const glm::vec2 kBackAt{500, 450};
const glm::vec2 kFeetAt{1000, 620};
const glm::vec2 kBeltAt{300, 560};

// A test hands an action to Frame, the step runs it through FrameInput, and the GUI passes of that
// step let RagDollGUI react. The outcome is then read from static state: the selection and
// `modified` in RagDollGUI, the mode in CameraManager, and the parameters in RagdollManager and
// BeltManager. Because statics outlive a test, SetUp has to reset them before it builds anything.
class HandleSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClassState();
        Input::Reset();
        // A density of 0 gives the drag factor 1, so drags run at the full rate unless a test sets
        // another density.
        Input::SetScreen(1280, 720, 0.0f);
        engine::Loop::AddService(&input);
        engine::Loop::AddService(&gui);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        auto& scene = engine::SceneManager::Active();

        // The camera has to exist before the body points, because Anchor uses it to work out where
        // they go.
        engine::Node* cameraNode = scene.CreateRoot("Main Camera");
        cameraNode->tag = "MainCamera";
        camera = cameraNode->AddComponent<engine::Camera>();
        scene.CreateRoot("Pointer")->AddComponent<MousePointerManager>();

        engine::Node* body = scene.CreateRoot("Passenger");
        handles = body->AddComponent<RagDollGUI>();
        handles->handPoint = Anchor(body, "HandPoint", kHandsAt);
        handles->backPoint = Anchor(body, "BackPoint", kBackAt);
        handles->feetPoint = Anchor(body, "FeetPoint", kFeetAt);
        handles->beltPoint = Anchor(body, "BeltPoint", kBeltAt);

        MainScreen::allowInteraction = true;
        CameraManager::alfaBelt = 1.0f;   // resting in the main view
        Frame();                          // start, and a first repaint that names the icons
    }
    // The loop holds pointers to the fixture's own services, so it must let go of them before the
    // fixture is destroyed and the next test registers new ones.
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
    }

    // A body point the main camera shows at GUI point `at`, 5 m in front.
    engine::Node* Anchor(engine::Node* parent, const char* name, glm::vec2 at) {
        engine::Node* n = parent->CreateChild(name);
        const float w = engine::GUI::ScreenWidth(), h = engine::GUI::ScreenHeight();
        // Viewport coordinates run from 0 to 1 with y up, while GUI points have y down, hence the
        // flip. The hands' point (500, 200) becomes about (0.391, 0.722).
        n->SetPosition(camera->ViewportToWorldPoint({at.x / w, 1.0f - at.y / h, 5.0f}));
        return n;
    }
    // Called without an action it overwrites `next` with an empty function, so a step that should
    // only let time pass does not repeat an earlier press.
    void Frame(std::function<void()> what = nullptr) {
        input.next = std::move(what);
        engine::Loop::Step(kFrame);
    }
    // ASSERT needs a function returning void, so a missing name is recorded with EXPECT and the
    // result is a point just outside the screen, which a following press cannot turn into a hit on
    // a handle.
    static glm::vec2 Centre(std::string_view name) {
        auto r = engine::GUI::FindNamedRect(name);
        EXPECT_TRUE(r.has_value()) << name;
        return r ? r->center() : glm::vec2(-1, -1);
    }
    // Moves and presses within one frame, and the button stays down over later frames until
    // Release. Tests read the selection straight after this call, so the press must take effect in
    // the same step.
    void PressAt(glm::vec2 p) {
        Frame([p] { Input::MoveMouse(p); Input::SetMouseButton(0, true); });
    }
    void Release() {
        Frame([] { Input::SetMouseButton(0, false); });
    }
    // The draw command of the image `texture` in the last repaint.
    static const engine::DrawCommand* DrawOf(const engine::TexturePtr& texture) {
        // The result points into the GUI's own list, so look it up again after another Frame
        // instead of keeping it.
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.texture == texture.get()) return &c;
        return nullptr;
    }

    FrameInput input;
    engine::GuiService gui;
    engine::Camera* camera = nullptr;
    RagDollGUI* handles = nullptr;
};

} // namespace

TEST_F(HandleSelectionTest, IconsAreNamedAndDrawnBesideTheirBodyPoints) {
    // The icons are a fifth of the screen's height, 144 pixels here.
    const float d = 0.2f * 720;
    struct Case {
        const char* name;
        glm::vec2 anchor;
        bool left, up;
    } cases[] = {
        {"Hands", kHandsAt, false, false},
        {"Head", kBackAt, true, false},
        {"Feet", kFeetAt, false, true},
        {"Belt", kBeltAt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 expected = RagDollGUI::Place(c.anchor, d, c.left, c.up).iconCentre;
        const glm::vec2 centre = Centre(c.name);
        EXPECT_NEAR(centre.x, expected.x, 0.05f);
        // The slack is wider than in the pure maths tests because the anchor has gone from GUI
        // point to world position and back through the camera.
        EXPECT_NEAR(centre.y, expected.y, 0.05f);
        EXPECT_NEAR(engine::GUI::FindNamedRect(c.name)->width, d, 1e-3f);
    }
    const engine::DrawCommand* hand = DrawOf(handles->handHT);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->depth, 5);
    EXPECT_NEAR(hand->color.a, 0.9f, 1e-5f);
    EXPECT_EQ(DrawOf(handles->handHT_Active), nullptr);
    // Each handle has a different placement and each placement its own line image, so all four
    // images must appear.
    EXPECT_NE(DrawOf(handles->connect_RD), nullptr);
    EXPECT_NE(DrawOf(handles->connect_LD), nullptr);
    EXPECT_NE(DrawOf(handles->connect_RU), nullptr);
    EXPECT_NE(DrawOf(handles->connect_LU), nullptr);
}

TEST_F(HandleSelectionTest, APressSelectsItsHandleUntilTheRelease) {
    struct Case {
        Part part;
        const char* name;
    } cases[] = {{Part::Hands, "Hands"}, {Part::Head, "Head"}, {Part::Feet, "Feet"}, {Part::Belt, "Belt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looked up anew for each handle, from the last repaint.
        const glm::vec2 at = Centre(c.name);
        PressAt(at);
        EXPECT_EQ(RagDollGUI::selected, c.part);
        EXPECT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(c.part)]);
        Frame([at] { Input::MoveMouse(at + glm::vec2(300, 200)); });   // far off the icon: still held
        EXPECT_EQ(RagDollGUI::selected, c.part);
        Release();
        EXPECT_EQ(RagDollGUI::selected, Part::None);
        EXPECT_TRUE(RagDollGUI::modified[0]) << "a pass without a selection";
        EXPECT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(c.part)]) << "kept until ShowGUI";
    }
}

// The extra frame after the press gives a repaint that begins with the selection already made. The
// active image replaces the normal one for the selected handle, and the others keep theirs.
TEST_F(HandleSelectionTest, TheSelectedHandleShowsItsActiveIcon) {
    PressAt(Centre("Feet"));
    ASSERT_EQ(RagDollGUI::selected, Part::Feet);
    Frame();
    EXPECT_NE(DrawOf(handles->feetHT_Active), nullptr);
    EXPECT_EQ(DrawOf(handles->feetHT), nullptr);
    EXPECT_NE(DrawOf(handles->handHT), nullptr);
}

// The line's centre is well clear of the icon: with a 100-pixel icon in this placement the line is
// centred at x 440 and the icon ends at 381. So the hit can only come from the line.
TEST_F(HandleSelectionTest, TheLineTakesAPressToo) {
    const float d = 0.2f * 720;
    PressAt(RagDollGUI::Place(kFeetAt, d, false, true).lineCentre);
    EXPECT_EQ(RagDollGUI::selected, Part::Feet);
}

// Expected results give the order of precedence: belt over feet, feet over back, back over hands.
// Moved points are not put back between rows, so the table has to run from fewest to most handles
// at the shared point.
TEST_F(HandleSelectionTest, WhereHandlesOverlapTheOneDrawnLaterWins) {
    struct Case {
        const char* name;
        bool moveFeet, moveBelt;   // to the shared point, besides hands and back
        Part expected;
    } cases[] = {
        {"hands and back", false, false, Part::Head},
        {"hands, back and feet", true, false, Part::Feet},
        {"all four", true, true, Part::Belt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 world = handles->handPoint->GetPosition();   // shows at kHandsAt
        handles->backPoint->SetPosition(world);
        if (c.moveFeet) handles->feetPoint->SetPosition(world);
        if (c.moveBelt) handles->beltPoint->SetPosition(world);
        // Every line starts at its body point, so the point itself is on all of them.
        PressAt(kHandsAt);
        EXPECT_EQ(RagDollGUI::selected, c.expected);
        Release();
    }
}

TEST_F(HandleSelectionTest, NothingIsSelectedWhileInteractionIsNotAllowed) {
    MainScreen::allowInteraction = false;
    // Centre reads the repaint made in SetUp, so the press goes where it would otherwise select
    // the hands.
    PressAt(Centre("Hands"));
    EXPECT_EQ(RagDollGUI::selected, Part::None);
    EXPECT_FALSE(RagDollGUI::modified[static_cast<std::size_t>(Part::Hands)]);
}

// An `alfaBelt` of 0 is the belt view, 1 the main view. Only the drawing of the body handles
// depends on it here; a press on the hands' icon still selects them.
TEST_F(HandleSelectionTest, InTheBeltViewTheBodyHandlesAreInvisibleButStillPickable) {
    CameraManager::alfaBelt = 0.0f;
    Frame();
    const engine::DrawCommand* hand = DrawOf(handles->handHT);
    const engine::DrawCommand* belt = DrawOf(handles->beltHT);
    ASSERT_NE(belt, nullptr);
    EXPECT_NEAR(belt->color.a, 0.9f, 1e-5f);
    // Either way of being invisible passes: no draw command at all, or one with an alpha of
    // exactly 0.
    if (hand) {
        EXPECT_EQ(hand->color.a, 0.0f);
    }
    PressAt(Centre("Hands"));
    EXPECT_EQ(RagDollGUI::selected, Part::Hands);
}

TEST_F(HandleSelectionTest, HiddenHandlesTakeNoPressOnceTheFadeHasEnded) {
    // Taken before hiding, because the name is gone once the fade has ended and could not be
    // looked up then.
    const glm::vec2 hands = Centre("Hands");
    RagDollGUI::HideGUI();
    for (int f = 0; f < 15; ++f) Frame();   // a quarter of a second into the fade
    ASSERT_GT(RagDollGUI::showGUIFader.GetValue(), 0.0f);
    PressAt(hands);
    EXPECT_EQ(RagDollGUI::selected, Part::Hands) << "still pickable while fading";
    Release();

    // With the 15 frames above and one each for press and release, this makes 47 frames, about
    // 0.78 s since HideGUI, by which time the fader must have reached 0.
    for (int f = 0; f < 30; ++f) Frame();
    ASSERT_EQ(RagDollGUI::showGUIFader.GetValue(), 0.0f);
    // Earlier passes have already set slot 0 and the hands' slot. Only after clearing them does a
    // false value say something about the press that follows.
    RagDollGUI::modified = {};
    PressAt(hands);
    EXPECT_EQ(RagDollGUI::selected, Part::None);
    EXPECT_FALSE(RagDollGUI::modified[0]) << "no pass reached the handles";
    EXPECT_FALSE(engine::GUI::FindNamedRect("Hands").has_value());
    EXPECT_EQ(DrawOf(handles->handHT), nullptr);
    Release();

    RagDollGUI::ShowGUI();
    // A quarter of a second into the fade-in is enough: handles take a press before they are fully
    // shown.
    for (int f = 0; f < 15; ++f) Frame();
    PressAt(hands);
    EXPECT_EQ(RagDollGUI::selected, Part::Hands);
}

TEST_F(HandleSelectionTest, ShowingTheHandlesForgetsWhichWereUsed) {
    PressAt(Centre("Hands"));
    Release();
    ASSERT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(Part::Hands)]);
    RagDollGUI::HideGUI();
    EXPECT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(Part::Hands)]) << "HideGUI keeps them for the log";
    RagDollGUI::ShowGUI();
    for (bool m : RagDollGUI::modified) EXPECT_FALSE(m);
    // No frame runs between HideGUI and ShowGUI, so this reads the fader before time moves on.
    // Showing starts the fade from 0 even though hiding had only just begun.
    EXPECT_EQ(RagDollGUI::showGUIFader.GetValue(), 0.0f);
    EXPECT_TRUE(RagDollGUI::showGUIFader.IsFading());
}

TEST_F(HandleSelectionTest, DraggingTheBeltMovesTheCameraToTheBeltViewAndTheReleaseBack) {
    PressAt(Centre("Belt"));
    ASSERT_EQ(RagDollGUI::selected, Part::Belt);
    // The pointer has to move for this to count as a drag; the mode is checked after that movement
    // and again after the release.
    Frame([] { Input::MoveMouse(Input::mousePosition + glm::vec2(10, 0)); });
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Belt);
    Release();
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Main);

    // Other drags leave the camera where it is.
    CameraManager::ChangeMode(CameraManager::Mode::Damage, true);
    PressAt(Centre("Hands"));
    // Damage is neither of the two modes a belt drag sets, so a wrong switch during the drag or at
    // the release would both show.
    Frame([] { Input::MoveMouse(Input::mousePosition + glm::vec2(0, 10)); });
    Release();
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Damage);
}

TEST_F(HandleSelectionTest, WithoutGoDownBeltTheCameraStays) {
    // With this off, neither the drag nor the release may change the mode, so it is checked after
    // each.
    handles->goDownBelt = false;
    PressAt(Centre("Belt"));
    Frame([] { Input::MoveMouse(Input::mousePosition + glm::vec2(10, 0)); });
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Main);
    Release();
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Main);
}

// In scenario A the upper shape takes `backAlphaLerp` as it is. In B it goes from that value in
// the main view to one minus it in the belt view, weighted by `alfaBelt`: half-way, 0.5 * 0.3 +
// 0.5 * 0.7 is 0.5.
TEST_F(HandleSelectionTest, TheBeltsUpperShapeFollowsTheBack) {
    struct Case {
        const char* name;
        bool scenarioA;
        float alfaBelt;
        float alphaUp;   // with backAlphaLerp 0.3
    } cases[] = {
        {"scenario A", true, 0.0f, 0.3f},
        {"scenario B in the main view", false, 1.0f, 0.3f},
        {"scenario B in the belt view", false, 0.0f, 0.7f},
        {"scenario B half-way", false, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::firstGameVersion = c.scenarioA;
        CameraManager::alfaBelt = c.alfaBelt;
        RagdollManager::backAlphaLerp = 0.3f;
        // The value is worked out during a frame, so the inputs must be set before the step and
        // the result read after it.
        Frame();
        EXPECT_NEAR(BeltManager::alphaUp, c.alphaUp, 1e-5f);
    }
}

// The same rates as in the pure maths, but summed over the frames of a whole drag. At 460 dpi the
// hands' 100 pixels give 0.135 instead of 0.27, while the belt's sideways 0.5 is unchanged. The
// last row is scenario A, so its 30 pixels upwards add nothing: 40 * 0.006 is 0.24.
TEST_F(HandleSelectionTest, AScriptedDragMovesTheParameterByTheDragMaths) {
    struct Case {
        const char* script;
        float dpi;
        float handsX, handsY, belt, feet, back;   // changes
    } cases[] = {
        {"drag @Hands 0 100 0.5", 0, 0.27f, 0, 0, 0, 0},
        {"drag @Hands 0 100 0.5", 460, 0.135f, 0, 0, 0, 0},
        {"drag @Hands 60 0 0.25", 0, 0, 0.21f, 0, 0, 0},
        {"drag @Belt 100 0 0.5", 460, 0, 0, 0.5f, 0, 0},
        {"drag @Feet -50 0 0.5", 0, 0, 0, 0, 0.35f, 0},
        {"drag @Head 40 -30 0.3", 0, 0, 0, 0, 0, 0.24f},
    };
    engine::ScriptedInput script;
    engine::GuiService::ConnectScript(script);
    // The script takes over from the fixture's input, so from here Frame is only called without an
    // action, to let time pass.
    engine::Loop::RemoveService(&input);
    engine::Loop::AddService(&script);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.script << " at " << c.dpi << " dpi");
        Input::SetScreen(1280, 720, c.dpi);
        RagdollManager::handsAlpha = {0.5f, 0.5f};
        RagdollManager::backAlpha = 0.5f;
        RagdollManager::feetAlpha = 0.5f;
        BeltManager::alpha = 0.2f;
        // Script times are on the engine's clock, which runs on from row to row. Starting 0.05 s
        // from now puts the drag about three frames ahead.
        const double at = engine::Time::time + 0.05;
        std::string line = "at " + std::to_string(at) + " " + c.script;
        script.Load(line);
        // The longest drag ends about 0.55 s after loading, some 33 frames. The limit of 90 keeps
        // a script that does not finish from looping for ever, and the assertion below then
        // reports it.
        for (int f = 0; f < 90 && !script.Finished(); ++f) Frame();
        ASSERT_TRUE(script.Finished());
        // Gives the GUI one more frame after the script's last input before the selection is
        // checked.
        Frame();
        EXPECT_EQ(RagDollGUI::selected, Part::None);
        EXPECT_NEAR(RagdollManager::handsAlpha.x, 0.5f + c.handsX, 1e-4f);
        EXPECT_NEAR(RagdollManager::handsAlpha.y, 0.5f + c.handsY, 1e-4f);
        EXPECT_NEAR(BeltManager::alpha, 0.2f + c.belt, 1e-4f);
        EXPECT_NEAR(RagdollManager::feetAlpha, 0.5f + c.feet, 1e-4f);
        EXPECT_NEAR(RagdollManager::backAlpha, 0.5f + c.back, 1e-4f);
    }
}
