// Hit testing through overlapping canvases and groups, button pointer
// events, drawing order against the immediate-mode GUI, and scene calls of
// a button's onClick list, with real frames of the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiService.h"

using namespace engine;

namespace {

// Immediate-mode GUI drawn at a chosen depth, to interleave with canvases.
class GuiBox : public Component {
public:
    // A larger depth is drawn earlier and so lies further back.
    int guiDepth = 0;
    void OnGUI() override {
        // OnGUI is also called for events other than repaint; returning early keeps drawing to the
        // repaint pass.
        if (Event::current.type != EventType::Repaint) return;
        // Has to be set before the draw calls, so that their commands are recorded at this depth.
        GUI::depth = guiDepth;
        GUI::DrawTexture(Rect{0, 0, 10, 10}, nullptr);
        GUI::SetNextControlName("imgui");
        GUI::Box(Rect{0, 0, 50, 50}, "imgui");
    }
};

// Writes pointer events as "node:event" into a vector owned by the test. The log pointer must be
// set before the first event, because the handlers use it without a check; sharing one vector
// between nodes also records the order across them.
struct Recorder : Component, PointerHandler {
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter() override { log->push_back(node->name + ":enter"); }
    void OnPointerExit() override { log->push_back(node->name + ":exit"); }
    void OnPointerDown() override { log->push_back(node->name + ":down"); }
    void OnPointerUp() override { log->push_back(node->name + ":up"); }
    void OnPointerClick() override { log->push_back(node->name + ":click"); }
};

// Runs real loop frames on an 800 x 600 screen. The three services are members of the fixture and
// the loop is given their addresses, so they have to be taken out of it before the fixture is
// destroyed.
struct UiLoopTest : ::testing::Test {
    ScriptedInput script;
    GuiService gui;
    UiService ui;

    void SetUp() override {
        Input::Reset();
        GUI::Reset();
        Input::SetScreen(800, 600, 0);
        SceneManager::SetActive(std::make_unique<Scene>("Ui"));
        GuiService::ConnectScript(script);
        Loop::AddService(&script);
        Loop::AddService(&ui);
        Loop::AddService(&gui);
    }
    void TearDown() override {
        // First of all, so the loop no longer refers to the services when the rest is shut down.
        Loop::ClearServices();
        Loop::Shutdown();
        UI::Reset();
        Input::Reset();
    }
    Node* MakeCanvas(const char* name, int depth) {
        Node* n = SceneManager::Active().CreateRoot(name);
        auto* c = n->AddComponent<Canvas>();
        // A constant pixel size avoids any scaling by a reference resolution, so the tests can
        // give boxes in plain pixels.
        c->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        c->depth = depth;
        return n;
    }
    // A box in GUI pixels (top-left origin) on an 800x600 canvas.
    static Node* Box(Node* parent, const char* name, Rect gui, bool withImage = true) {
        Node* n = parent->CreateChild(name);
        auto* rt = n->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        // With anchor and pivot at the lower-left corner, the position is that corner with y up. A
        // box at GUI y 100 and 50 high gets 600 - 100 - 50 = 450. The 600 fits only a parent as
        // high as the screen; a box inside another box needs its position set again.
        rt->anchoredPosition = {gui.x, 600 - gui.y - gui.height};
        rt->sizeDelta = {gui.width, gui.height};
        if (withImage) n->AddComponent<Image>();
        return n;
    }
    static void Frames(int n) {
        // A step is 0.1 s, so script times such as 0.15 fall between two frames and do not depend
        // on rounding.
        for (int i = 0; i < n; ++i) Loop::Step(0.1f);
    }
};

} // namespace

TEST_F(UiLoopTest, HitTestGoesThroughTheStackOfCanvasesAndGroups) {
    Node* back = MakeCanvas("Back", 5);
    Node* front = MakeCanvas("Front", 0);
    Node* a = Box(back, "A", {100, 100, 200, 200});
    Node* b = Box(front, "B", {150, 150, 200, 200});
    Node* c = Box(b, "C", {10, 10, 20, 20});   // in B's rectangle: GUI (160, 160) to (180, 180)
    // Box computed 600 - 10 - 20 = 570 for y, far above B. Within B's height of 200 the right
    // value is 170.
    c->GetComponent<RectTransform>()->anchoredPosition = {10, 200 - 10 - 20};
    // One frame lays out the canvases, giving the elements the screen rectangles that hit testing
    // needs.
    Frames(1);
    struct Case {
        const char* what;
        glm::vec2 p;
        std::vector<Node*> expected;
    };
    // Results are listed front to back: the smaller canvas depth comes first, and a child comes
    // before its parent. The point (165, 165) lies in A (100 to 300), B (150 to 350) and C (160 to
    // 180).
    const std::vector<Case> cases = {
        {"only the back canvas", {110, 110}, {a}},
        {"front canvas over back", {200, 200}, {b, a}},
        {"child over parent", {165, 165}, {c, b, a}},
        {"nothing", {700, 500}, {}},
    };
    for (const Case& k : cases) EXPECT_EQ(UI::Raycast(k.p), k.expected) << k.what;

    // A group that does not block lets the pointer through its subtree.
    b->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // The group sits on B but also covers C below it, so both drop out and A remains.
    EXPECT_EQ(UI::Raycast({165, 165}), std::vector<Node*>{a});
    // An element without a raycast target is not hit; an inactive one neither.
    b->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    b->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(UI::Raycast({200, 200}), std::vector<Node*>{a});
    // Unlike the group setting, raycastTarget concerns its own element alone, so C is still hit
    // although B is not.
    EXPECT_EQ(UI::Raycast({165, 165}), (std::vector<Node*>{c, a}));
    c->SetActive(false);
    // Changes made to the elements count at once; no new frame is needed before the next hit test.
    EXPECT_EQ(UI::Raycast({165, 165}), std::vector<Node*>{a});
    // At equal depth the canvas created later is in front.
    front->GetComponent<Canvas>()->depth = 5;
    b->GetComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(UI::Raycast({200, 200}), (std::vector<Node*>{b, a}));
}

TEST_F(UiLoopTest, ButtonGetsEnterPressClickAndExitInOrder) {
    Node* canvas = MakeCanvas("Canvas", 0);
    std::vector<std::string> log;
    Node* ok = Box(canvas, "OK", {100, 100, 100, 50});
    ok->AddComponent<Recorder>()->log = &log;
    Node* other = Box(canvas, "Other", {400, 100, 100, 50});
    other->AddComponent<Recorder>()->log = &log;
    // The first press and release both happen on OK. The second press also starts there, but the
    // pointer moves to Other at 0.55 before the release at 0.65.
    script.Load("at 0.15 move 150 125\nat 0.25 press 150 125\nat 0.35 release\n"
                "at 0.45 press 150 125\nat 0.55 move 450 125\nat 0.65 release\nat 0.75 move 700 500\n");
    // Ten steps reach 1.0 s, past the last script line at 0.75.
    Frames(10);
    // After the second press, OK still gets the "up" because the press began on it, but no click
    // because the pointer had left. Other is entered and left without a down or an up of its own.
    const std::vector<std::string> expected = {"OK:enter", "OK:down", "OK:up", "OK:click", "OK:down",
                                               "OK:exit", "Other:enter", "OK:up", "Other:exit"};
    EXPECT_EQ(log, expected);
}

TEST_F(UiLoopTest, ButtonClicksOnlyWhenInteractableAndFiresItsSceneCalls) {
    // The scene document names components by type, so the types must be registered before it is
    // read.
    RegisterUiComponents();
    // Go covers y 400 to 500 counted from the bottom, which is 100 to 200 in GUI pixels. Counter
    // has neither a rectangle nor an image, so its clicks can come only from Go's onClick list.
    const char* doc = R"({ "name": "Ui", "nodes": [
      { "name": "Canvas", "components": [ { "type": "Canvas", "scaleMode": 0 } ], "children": [
        { "name": "Go", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "anchoredPosition": [100, 400], "sizeDelta": [100, 100] },
            { "type": "Image" },
            { "type": "Button", "onClick": [
                { "target": "Canvas/Counter", "component": "Button", "method": "Click" },
                { "target": "Canvas/Missing", "component": "Button", "method": "Click" } ] } ] },
        { "name": "Counter", "components": [ { "type": "Button" } ] } ] } ] })";
    // Replaces the empty scene made in SetUp; the nodes are looked up afterwards in the new one.
    SceneManager::SetActive(SceneFile::FromJson(nlohmann::json::parse(doc), "Ui"));
    Node* go = SceneManager::Active().FindAnywhere("Go");
    Node* counter = SceneManager::Active().FindAnywhere("Counter");
    ASSERT_NE(go, nullptr);
    // The call with the missing target stays in the list after loading and is passed over when the
    // button fires.
    ASSERT_EQ(go->GetComponent<Button>()->onClick.calls.size(), 2u);
    script.Load("at 0.15 click @Go\nat 0.45 click @Go\n");
    // Three frames reach 0.3 s: past the click at 0.15 but before the one at 0.45, which leaves
    // room to switch the group off in between.
    Frames(3);
    EXPECT_EQ(go->GetComponent<Button>()->clickCount, 1);
    EXPECT_EQ(counter->GetComponent<Button>()->clickCount, 1);   // the missing target is skipped
    go->AddComponent<CanvasGroup>()->interactable = false;
    Frames(4);
    // The second click was delivered by the script within these four frames, and the count is
    // still 1.
    EXPECT_EQ(go->GetComponent<Button>()->clickCount, 1);
    EXPECT_EQ(go->GetComponent<Button>()->CurrentTint(), go->GetComponent<Button>()->disabledColor);
}

TEST_F(UiLoopTest, CanvasDrawsInterleavedWithGuiDepthAndReadableHeadless) {
    Node* canvas = MakeCanvas("Canvas", 0);
    Node* img = Box(canvas, "Panel", {0, 0, 400, 300});
    img->GetComponent<Image>()->color = {1, 0, 0, 1};
    auto* group = img->AddComponent<CanvasGroup>();
    // The group's alpha multiplies the image's own: 1 * 0.5 = 0.5, both in UI::Drawn and in the
    // GUI command list.
    group->alpha = 0.5f;
    Node* behind = SceneManager::Active().CreateRoot("Behind");
    behind->AddComponent<GuiBox>()->guiDepth = 1;
    Node* over = SceneManager::Active().CreateRoot("Over");
    over->AddComponent<GuiBox>()->guiDepth = -1;
    Frames(2);

    // Just the canvas image counts here; the two GuiBox components draw through the GUI and appear
    // only in its command list.
    ASSERT_EQ(UI::Drawn().size(), 1u);
    EXPECT_EQ(UI::Drawn()[0].name, "Panel");
    EXPECT_FLOAT_EQ(UI::Drawn()[0].color.a, 0.5f);
    EXPECT_EQ(UI::Drawn()[0].rect, (Rect{0, 0, 400, 300}));
    // In the GUI's list: depth 1 first (behind), then the canvas at 0, then -1.
    std::vector<int> depths;
    for (const auto& c : GUI::DrawCommands()) depths.push_back(c.depth);
    ASSERT_FALSE(depths.empty());
    // Read backwards the depths must not fall, so in drawing order they must not rise: 1, 0, -1
    // passes.
    EXPECT_TRUE(std::is_sorted(depths.rbegin(), depths.rend()));
    bool sawCanvas = false;
    for (const auto& c : GUI::DrawCommands())
        if (c.depth == 0 && c.rect == Rect{0, 0, 400, 300}) {
            // The flag makes the test fail if no command matches; the checks inside the loop would
            // otherwise be skipped without notice.
            sawCanvas = true;
            EXPECT_FLOAT_EQ(c.color.r, 1.0f);
            EXPECT_FLOAT_EQ(c.color.a, 0.5f);
        }
    EXPECT_TRUE(sawCanvas);
    // A group at alpha 0 draws nothing.
    group->alpha = 0.0f;
    // The drawn list reflects the latest frame, so one more frame is needed for the new alpha to
    // show.
    Frames(1);
    EXPECT_TRUE(UI::Drawn().empty());
}

TEST(ImageFill, FilledRectTable) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect shown, uv;
    };
    const Rect r{100, 100, 200, 100};
    // The amount trims the rectangle and the texture coordinates alike. Horizontal from origin 1
    // with 0.25 keeps 200 * 0.25 = 50 pixels at the right, so x is 100 + 200 - 50 = 250 and u
    // starts at 0.75. Vertical from origin 0 keeps the lower half: y grows downwards on screen,
    // giving 150, while v starts at 0. An amount of 1.5 is clamped to 1, and None ignores the
    // amount.
    const Case cases[] = {
        {Image::FillMethod::None, 0, 0.3f, {100, 100, 200, 100}, {0, 0, 1, 1}},
        {Image::FillMethod::Horizontal, 0, 0.25f, {100, 100, 50, 100}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {250, 100, 50, 100}, {0.75f, 0, 0.25f, 1}},
        {Image::FillMethod::Vertical, 0, 0.5f, {100, 150, 200, 50}, {0, 0, 1, 0.5f}},
        {Image::FillMethod::Vertical, 1, 0.5f, {100, 100, 200, 50}, {0, 0.5f, 1, 0.5f}},
        {Image::FillMethod::Horizontal, 0, 1.5f, {100, 100, 200, 100}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Image img;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        Rect shown, uv;
        img.FilledRect(r, shown, uv);
        // Exact comparison works because 0.25, 0.5 and 0.75 have exact binary forms.
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.method) << " " << c.origin;
        EXPECT_EQ(uv, c.uv) << static_cast<int>(c.method) << " " << c.origin;
    }
}
