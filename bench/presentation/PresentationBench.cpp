// The presentation layers per frame, headless: a retained canvas of 200
// elements laid out, hit-tested and drawn into the GUI's draw list; 1,000
// running tweens; 100 animation state machines. Each against the 16.7 ms
// frame of a phone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Loop.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// 20 panels of 10 elements (a group with an image and a title, 4 buttons
// with labels) = 200 elements, all drawn.
Canvas* BuildCanvas() {
    SceneManager::SetActive(std::make_unique<Scene>("Bench"));
    // Same size as the reference resolution set on the canvas below; change the two together to
    // keep the layout at its design size.
    Input::SetScreen(1080, 1920, 0);
    Node* root = SceneManager::Active().CreateRoot("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {1080, 1920};
    for (int p = 0; p < 20; ++p) {
        Node* panel = root->CreateChild("Panel" + std::to_string(p));
        auto* rt = panel->AddComponent<RectTransform>();
        // Four panels to a row over five rows, where p / 4 is an integer division. Panel 7 is
        // column 3 of row 1, so its anchors run from (0.15, 0.2) to (0.40, 0.4).
        rt->anchorMin = {0.05f * (p % 4), 0.2f * (p / 4)};
        rt->anchorMax = rt->anchorMin + glm::vec2(0.25f, 0.2f);
        rt->sizeDelta = {-10, -10};
        panel->AddComponent<Image>()->color = {0.2f, 0.3f, 0.5f, 0.9f};
        panel->AddComponent<CanvasGroup>()->alpha = 0.95f;
        Node* title = panel->CreateChild("Title");
        auto* trt = title->AddComponent<RectTransform>();
        trt->anchorMin = {0.0f, 0.9f};
        trt->anchorMax = {1.0f, 1.0f};
        trt->sizeDelta = {0, 0};
        title->AddComponent<Text>()->text = "Panel " + std::to_string(p);
        for (int b = 0; b < 4; ++b) {
            Node* button = panel->CreateChild("Button" + std::to_string(p) + "_" + std::to_string(b));
            auto* brt = button->AddComponent<RectTransform>();
            // Buttons are 0.17 of the panel high and start 0.22 apart, which leaves a gap of 0.05.
            // The last one, b = 3, spans 0.71 to 0.88 and so stays below the title, which starts
            // at 0.9.
            brt->anchorMin = {0.1f, 0.05f + 0.22f * b};
            brt->anchorMax = {0.9f, 0.22f + 0.22f * b};
            brt->sizeDelta = {0, 0};
            button->AddComponent<Image>();
            button->AddComponent<Button>();
            Node* label = button->CreateChild("Label");
            auto* lrt = label->AddComponent<RectTransform>();
            lrt->anchorMin = {0, 0};
            lrt->anchorMax = {1, 1};
            lrt->sizeDelta = {0, 0};
            auto* t = label->AddComponent<Text>();
            t->text = "Button " + std::to_string(b);
            t->fontSize = 28;
        }
    }
    return canvas;
}

// The canvas is built once outside the timed loop, so an iteration costs pointer handling and
// drawing but no node creation. The canvas pointer is borrowed from the active scene and must not
// be used after the shutdown at the end.
void BM_RetainedCanvas200Elements(benchmark::State& state) {
    Canvas* canvas = BuildCanvas();
    // The middle of the 1080 x 1920 screen; the pointer stays there for the whole run, so each
    // iteration tests the same spot.
    Input::MoveMouse({540, 960});
    for (auto _ : state) {
        UI::ProcessPointer();   // layout and the hit test through the stack
        // The canvas draws into the GUI's draw list, so its Draw has to sit between BeginPass and
        // EndPass.
        GUI::BeginPass(EventType::Repaint);
        canvas->Draw();         // layout again and the draw commands
        GUI::EndPass();
        benchmark::DoNotOptimize(GUI::DrawCommands().data());
    }
    // Read before the teardown below, while the last frame's result is still there. The scene, UI
    // and GUI state is global and would otherwise carry over into the next benchmark in this
    // process.
    state.counters["drawn"] = static_cast<double>(UI::Drawn().size());
    Loop::Shutdown();
    UI::Reset();
    GUI::Reset();
}
BENCHMARK(BM_RetainedCanvas200Elements)->Unit(benchmark::kMicrosecond);

// Half of the tweens scale a node and half feed a callback, 500 of each, so both kinds are in the
// figure. The tweens hold raw node pointers and a reference to sink, so both locals must stay
// alive until Tween::Reset.
void BM_Tweens1000(benchmark::State& state) {
    std::vector<std::unique_ptr<Node>> nodes;
    float sink = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        if (i % 2 == 0) {
            nodes.push_back(std::make_unique<Node>("n"));
            // The duration of 1e6 seconds keeps the tween from finishing during the run: at 1/60 s
            // per iteration it would take 60 million iterations. A short duration would let the
            // load shrink while it is being measured.
            Tween::Scale(nodes.back().get(), glm::vec3(2.0f), 1e6f, Ease::OutBack);
        } else {
            Tween::Value(0.0f, 1.0f, 1e6f, Ease::InOutSine, [&sink](float v) { sink += v; });
        }
    }
    for (auto _ : state) {
        Tween::Advance(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(sink);
    }
    // Taken before the reset, so it shows how many tweens were still running when timing stopped.
    state.counters["running"] = Tween::RunningCount();
    Tween::Reset();
}
BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);

// IsOpen drives a loop: Closed goes to Open when it turns true, Open to Close when it turns false,
// and Close either back to Open if it turns true again or on to Closed by exit time. The anyState
// rule on Speed adds a condition to the controller, but the benchmark never sets Speed.
const char* kController = R"({
  "parameters": [ { "name": "IsOpen", "type": "bool" }, { "name": "Speed", "type": "float" } ], "defaultState": "Closed",
  "states": [
    { "name": "Closed", "clip": { "curves": { "scale": [[0, 0.9]] } },
      "transitions": [ { "to": "Open", "conditions": [ { "parameter": "IsOpen", "mode": "if" } ] } ] },
    { "name": "Open", "clip": { "curves": { "scale": [[0, 0.9], [0.25, 1]], "position.y": [[0, -10], [0.25, 0]] } },
      "transitions": [ { "to": "Close", "conditions": [ { "parameter": "IsOpen", "mode": "ifNot" } ] } ] },
    { "name": "Close", "clip": { "curves": { "scale": [[0, 1], [0.2, 0.9]] } },
      "transitions": [ { "to": "Open", "conditions": [ { "parameter": "IsOpen", "mode": "if" } ] },
                       { "to": "Closed", "hasExitTime": true } ] } ],
  "anyState": [ { "to": "Closed", "conditions": [ { "parameter": "Speed", "mode": "greater", "threshold": 10 } ] } ] })";

// All 100 animators point at one parsed controller, so the JSON is read once, outside the timing.
// The nodes vector owns the nodes, and animators only borrows their components for quick access in
// the loop.
void BM_StateMachines100(benchmark::State& state) {
    std::vector<std::string> errors;
    auto controller = AnimatorController::FromJson(nlohmann::json::parse(kController), errors);
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(std::make_unique<Node>("a"));
        auto* a = nodes.back()->AddComponent<Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < animators.size(); ++i) {
            // Adding i staggers the toggles so the state changes are spread over the frames:
            // animator 0 flips on frame 30, animator 1 on frame 29, animator 29 on frame 1, and
            // each again every 30 frames. That makes 3 or 4 flips per frame out of 100. Thirty
            // frames are 0.5 s, longer than the 0.25 s and 0.2 s clips, so a clip has time to play
            // out before the next flip.
            if ((frame + static_cast<int>(i)) % 30 == 0) animators[i]->SetBool("IsOpen", !animators[i]->GetBool("IsOpen"));
            animators[i]->Advance(1.0f / 60.0f);
        }
    }
}
BENCHMARK(BM_StateMachines100)->Unit(benchmark::kMicrosecond);

} // namespace
