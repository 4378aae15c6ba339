// Menus and their manager: history, pop-ups, the back key, closing with
// and without a state machine, and the acknowledgement at the end of the
// close animation.
#include <nlohmann/json.hpp>

#include "PresentationFixture.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "toolbox/presentation/Menu.h"
#include "toolbox/presentation/MenuManager.h"
#include "tests/support/FrameInput.h"

using namespace ostrane::uisystem;
using engine::Node;

namespace {

const char* kPanelController = R"({
  "parameters": [ { "name": "IsOpen", "type": "bool" } ], "defaultState": "Closed",
  "states": [
    { "name": "Closed", "transitions": [ { "to": "Open", "conditions": [ { "parameter": "IsOpen", "mode": "if" } ] } ] },
    { "name": "Open", "length": 0.25,
      "transitions": [ { "to": "Close", "conditions": [ { "parameter": "IsOpen", "mode": "ifNot" } ] } ] },
    { "name": "Close", "length": 0.25, "behaviours": [ { "type": "AckOnStateCompletion" } ],
      "transitions": [ { "to": "Open", "conditions": [ { "parameter": "IsOpen", "mode": "if" } ] },
                       { "to": "Closed", "hasExitTime": true } ] } ] })";

struct MenuTest : PresentationTest {
    Node* managerNode = nullptr;
    MenuManager* manager = nullptr;
    void SetUp() override {
        PresentationTest::SetUp();
        managerNode = Root("Manager");
        manager = managerNode->AddComponent<MenuManager>();
    }
    Menu* Panel(const char* name, bool animated, bool withBack = true) {
        Node* n = Root(name);
        if (animated) {
            std::vector<std::string> errors;
            n->AddComponent<engine::Animator>()->controller =
                engine::AnimatorController::FromJson(nlohmann::json::parse(kPanelController), errors);
        }
        auto* m = n->AddComponent<Menu>();
        if (withBack) {
            Node* back = n->CreateChild("Back");
            back->AddComponent<engine::Button>();
            m->m_backButton = back;
        }
        return m;
    }
    static int Clicks(Menu* m) { return m->backButton() ? m->backButton()->clickCount : -1; }
};

} // namespace

TEST_F(MenuTest, HistoryGrowsOnEveryChangeAndGoesBackOneStep) {
    Menu* a = Panel("A", false);
    Menu* b = Panel("B", false);
    Frames(1);
    manager->ShowMenu(a);
    manager->ShowMenu(a);   // the same panel again: into the history, re-opened
    EXPECT_EQ(manager->menuHistory, (std::vector<Menu*>{a}));
    EXPECT_TRUE(a->node->ActiveSelf());
    manager->ShowMenu(b);
    EXPECT_FALSE(a->node->ActiveSelf());   // no state machine: closed at once
    manager->ShowPreviousMenu();
    EXPECT_EQ(manager->currentMenu(), a);
    EXPECT_FALSE(b->node->ActiveSelf());
    manager->ShowPreviousMenu();
    EXPECT_EQ(manager->currentMenu(), a);   // back to a itself
    EXPECT_TRUE(manager->menuHistory.empty());
    manager->ShowPreviousMenu();            // empty history: nothing changes
    EXPECT_EQ(manager->currentMenu(), a);

    manager->HideCurrentMenu(false);
    EXPECT_EQ(manager->currentMenu(), nullptr);
    EXPECT_FALSE(a->node->ActiveSelf());
    manager->ShowPreviousMenu();            // re-opens the panel that was hidden
    EXPECT_EQ(manager->currentMenu(), a);
    EXPECT_TRUE(a->node->ActiveSelf());
}

TEST_F(MenuTest, BackKeyClicksTheTopPopUpOrTheCurrentPanel) {
    Menu* main = Panel("Main", false);
    Menu* p1 = Panel("P1", false);
    Menu* p2 = Panel("P2", false);
    Menu* bare = Panel("Bare", false, false);
    FrameInput input;
    engine::Loop::AddService(&input);
    Frames(1);
    manager->ShowMenu(main);
    auto pressBack = [&] {
        input.next = [] { engine::Input::SetKey(engine::Key::Escape, true); };
        Frames(1);
        input.next = [] { engine::Input::SetKey(engine::Key::Escape, false); };
        Frames(1);
    };
    pressBack();
    EXPECT_EQ(Clicks(main), 1);
    manager->ShowPopupMenu(p1);
    manager->ShowPopupMenu(p2);
    manager->ShowPopupMenu(p1);   // already open: re-opened, no second entry
    EXPECT_EQ(manager->popupMenuHistory, (std::vector<Menu*>{p1, p2}));
    pressBack();
    EXPECT_EQ(Clicks(p2), 1);     // the one first opened last is the top
    EXPECT_EQ(Clicks(p1), 0);
    EXPECT_EQ(Clicks(main), 1);
    manager->ShowPopupMenu(bare);
    pressBack();                  // a top pop-up without a back button: nothing at all
    EXPECT_EQ(Clicks(p2), 1);
    EXPECT_EQ(Clicks(main), 1);
    manager->HidePopupMenu();
    EXPECT_FALSE(bare->node->ActiveSelf());
    EXPECT_EQ(manager->popupMenu(), p2);
    EXPECT_EQ(manager->currentMenu(), main);   // pop-ups leave the current panel as it is
}

TEST_F(MenuTest, AnimatedPanelStaysUntilTheCloseAnimationAcknowledges) {
    Menu* a = Panel("A", true);
    Frames(1);
    EXPECT_FALSE(a->node->ActiveSelf());   // hideOnStart
    a->SetVisibility(true);
    Frames(4);
    EXPECT_TRUE(a->GetNode().GetComponent<engine::Animator>()->IsInState("Open"));
    a->SetVisibility(false);
    Frames(1);
    EXPECT_TRUE(a->node->ActiveSelf());    // closing: still shown
    Frames(3);
    EXPECT_FALSE(a->node->ActiveSelf());   // the completion acknowledged

    // Re-opened during its close animation: the acknowledgement leaves it open.
    a->SetVisibility(true);
    Frames(3);
    a->SetVisibility(false);
    Frames(1);
    a->SetVisibility(true);
    a->Ack();
    Frames(4);
    EXPECT_TRUE(a->node->ActiveSelf());
    EXPECT_TRUE(a->isOpen());
}

TEST_F(MenuTest, StartMenuOpensAtOnceOnTheFirstFrame) {
    Menu* start = Panel("Start", false);
    manager->startMenu = start->node;
    Frames(1);
    EXPECT_EQ(manager->currentMenu(), start);
    EXPECT_TRUE(start->node->ActiveSelf());
    EXPECT_TRUE(manager->menuHistory.empty());
}
