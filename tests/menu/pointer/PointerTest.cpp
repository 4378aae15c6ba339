// The shared pointer: its position in GUI pixels and its per-frame movement,
// driven frame by frame through the engine's input state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FrameService.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "menu/MousePointerManager.h"
#include "tests/support/FrameInput.h"

namespace {

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Input::Reset();
        // The size matters to the device test: 800x600 puts the screen centre at (400, 300).
        engine::Input::SetScreen(800, 600, 0.0f);
        engine::Loop::AddService(&input);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        // The loop was given the address of `input`, a member of this fixture, so it must let go
        // of it before the fixture is destroyed.
        engine::Loop::ClearServices();
    }
    MousePointerManager* AddManager(const char* name = "Pointer") {
        return engine::SceneManager::Active().CreateRoot(name)->AddComponent<MousePointerManager>();
    }
    // Hands the input change to the service and runs one frame, so the manager meets it as it
    // would in the game. Without a function the frame brings no new input.
    void Frame(std::function<void()> what = nullptr) {
        input.next = std::move(what);
        engine::Loop::Step(1.0f / 60.0f);
    }
    FrameInput input;
};

using engine::Input;

} // namespace

TEST_F(PointerTest, AxisIsZeroOnThePressFrameThenFollowsTheMovement) {
    AddManager();
    // Places the pointer first, so that the press at (500, 300) is a real jump of (400, 200) that
    // must not show up as movement.
    Frame([] { Input::MoveMouse({100, 100}); });

    // The steps run in order on one manager, and each axis is the difference from the step before:
    // (510, 290) after (500, 300) gives (10, -10), y growing downwards. A press discards the
    // movement of its own frame but keeps its position, so (545, 320) after the press at (540,
    // 320) gives (5, 0). Moving or removing a step changes the values after it.
    struct Step {
        const char* what;
        std::function<void()> input;
        glm::vec2 axis;
    } steps[] = {
        {"press far from where the pointer was", [] { Input::MoveMouse({500, 300}); Input::SetMouseButton(0, true); },
         {0, 0}},
        {"drag right and up", [] { Input::MoveMouse({510, 290}); }, {10, -10}},
        {"drag further right", [] { Input::MoveMouse({530, 290}); }, {20, 0}},
        {"held still", [] {}, {0, 0}},
        {"release where it is", [] { Input::SetMouseButton(0, false); }, {0, 0}},
        {"hovering still moves the pointer", [] { Input::MoveMouse({520, 300}); }, {-10, 10}},
        {"press and move in the same frame", [] { Input::SetMouseButton(0, true); Input::MoveMouse({540, 320}); },
         {0, 0}},
        {"press goes on", [] { Input::MoveMouse({545, 320}); }, {5, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Frame(s.input);
        EXPECT_EQ(MousePointerManager::axis, s.axis);
        EXPECT_EQ(MousePointerManager::mousePosition, Input::mousePosition);
    }
}

TEST_F(PointerTest, ANewPressAfterAReleaseStartsFromZeroAgain) {
    auto* pointer = AddManager();
    Frame([] { Input::MoveMouse({10, 10}); Input::SetMouseButton(0, true); });
    Frame([] { Input::MoveMouse({40, 10}); });
    EXPECT_FALSE(pointer->firstTouch);
    // Release and a new press far away within one frame: the press still
    // restarts the delta from where it landed.
    Frame([] { Input::SetMouseButton(0, false); });
    // The flag is false while the button is held and true again after the release, ready for the
    // next press to restart the delta.
    EXPECT_TRUE(pointer->firstTouch);
    Frame([] { Input::MoveMouse({700, 500}); Input::SetMouseButton(0, true); });
    EXPECT_EQ(MousePointerManager::axis, glm::vec2(0, 0));
    EXPECT_FALSE(pointer->firstTouch);
    // The landing point is already stored as the old position, so the next frame measures from
    // there and not from (40, 10).
    EXPECT_EQ(pointer->oldMousePosition, glm::vec2(700, 500));
}

TEST_F(PointerTest, OnADeviceTheFirstTouchLeadsAndTheLastTouchedPointStays) {
    engine::Platform::isMobile = true;
    AddManager();
    Frame();
    EXPECT_EQ(MousePointerManager::MousePosition(), glm::vec2(400, 300)) << "screen centre before any touch";
    Input::MoveMouse({5, 5});   // a stray mouse does not count on a device
    EXPECT_EQ(MousePointerManager::MousePosition(), glm::vec2(400, 300));

    // The platform reports the first finger as the primary button too.
    Frame([] {
        // The finger that landed first leads, though its id is 7 and not 0. The button set with it
        // starts the press, which makes the axis zero.
        Input::TouchDown(7, {200, 100});
        Input::TouchDown(8, {600, 500});
        Input::SetMouseButton(0, true);
    });
    EXPECT_EQ(MousePointerManager::mousePosition, glm::vec2(200, 100)) << "the first finger";
    EXPECT_EQ(MousePointerManager::axis, glm::vec2(0, 0)) << "landing far from the centre is no movement";
    Frame([] { Input::TouchMove(7, {220, 90}); });
    EXPECT_EQ(MousePointerManager::mousePosition, glm::vec2(220, 90));
    EXPECT_EQ(MousePointerManager::axis, glm::vec2(20, -10));
    // Both fingers lift where they last were, so (220, 90) is the last point the leading finger
    // touched.
    Frame([] {
        Input::TouchUp(7, {220, 90});
        Input::TouchUp(8, {600, 500});
        Input::SetMouseButton(0, false);
    });
    Frame();
    Frame();
    // The frames above let the ended touches leave the list. Only with none left does the next
    // check prove that the point is remembered and not read from a finger.
    ASSERT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(MousePointerManager::MousePosition(), glm::vec2(220, 90));
    EXPECT_EQ(MousePointerManager::axis, glm::vec2(0, 0));
    engine::Platform::isMobile = false;
}

TEST_F(PointerTest, ADevelopmentRunOnADeviceFollowsTheMouse) {
    engine::Platform::isMobile = true;
    // With both flags set the editor flag wins, and the position comes from the mouse although
    // there is no touch.
    engine::Platform::isEditor = true;
    AddManager();
    Frame([] { Input::MoveMouse({33, 44}); });
    EXPECT_EQ(MousePointerManager::mousePosition, glm::vec2(33, 44));
    engine::Platform::isMobile = false;
    engine::Platform::isEditor = false;
}

TEST_F(PointerTest, ASecondManagerStaysInertAndTheFirstKeepsWorking) {
    auto* first = AddManager("First");
    auto* second = AddManager("Second");
    EXPECT_EQ(MousePointerManager::instance, first);
    // The second manager is already disabled before any frame has run. Position and axis are
    // class-level, so two running managers would write the same values.
    EXPECT_FALSE(second->enabled);

    Frame([] { Input::MoveMouse({100, 100}); Input::SetMouseButton(0, true); });
    Frame([] { Input::MoveMouse({130, 120}); });
    EXPECT_EQ(MousePointerManager::axis, glm::vec2(30, 20));
    EXPECT_TRUE(second->firstTouch) << "the second copy never ran";
    EXPECT_EQ(second->oldMousePosition, glm::vec2(0, 0));

    // Once the first is gone a later one may take over.
    engine::Destroy(first->node);
    // The destroyed node is given a frame to go before the instance is read.
    Frame();
    EXPECT_EQ(MousePointerManager::instance, nullptr);
    // EXPECT_EQ takes its arguments by reference, so the instance is compared after AddManager()
    // has run, whichever argument is evaluated first.
    EXPECT_EQ(AddManager("Third"), MousePointerManager::instance);
}
