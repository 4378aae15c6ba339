// CPU cost of the GUI: one pass of 50 labels and 20 textures (a busy menu
// screen), and a whole frame of passes with the draw lists built.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/GUI.h"
#include "engine/gui/GuiDrawLists.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Textures and strings are made once in the constructor, so the timed passes pay for GUI calls and
// not for building their input.
struct Screen {
    std::vector<TexturePtr> textures;
    std::vector<std::string> texts;
    Screen() {
        for (int i = 0; i < 20; ++i) textures.push_back(std::make_shared<Texture>(64, 64));
        for (int i = 0; i < 50; ++i) texts.push_back("Label number " + std::to_string(i) + " of the screen");
    }
    void Draw() const {
        // A reference to the shared default style: the font size set below stays changed after
        // Draw. The sizes cycle through 14, 22, 30 and 38.
        GUIStyle& label = GUISkin::Default().label;
        for (int i = 0; i < 50; ++i) {
            label.fontSize = 14 + (i % 4) * 8;   // a few sizes, as the screens use
            // Five columns by ten rows; i / 5 is integer division, so label 49 lands at x 1010, y
            // 640.
            GUI::Label(Rect{10.0f + (i % 5) * 250.0f, 10.0f + (i / 5) * 70.0f, 240.0f, 60.0f}, texts[i]);
        }
        for (int i = 0; i < 20; ++i) {
            // Neighbouring textures get different depths (0, 1, 2, 0, ...), so the commands do not
            // arrive grouped by depth.
            GUI::depth = i % 3;
            GUI::DrawTexture(Rect{(i % 10) * 128.0f, 600.0f + (i / 10) * 60.0f, 120.0f, 50.0f}, textures[i].get());
        }
    }
};

void BM_GuiRepaintPass(benchmark::State& state) {
    Input::Reset();
    GUI::Reset();
    const Screen screen;
    for (auto _ : state) {
        GUI::BeginPass(EventType::Repaint);
        screen.Draw();
        GUI::EndPass();
        benchmark::DoNotOptimize(GUI::DrawCommands().data());
    }
    // The count of the last pass alone, read after it has ended.
    state.counters["commands"] = static_cast<double>(GUI::DrawCommands().size());
}
BENCHMARK(BM_GuiRepaintPass);

void BM_GuiFrameWithDrawLists(benchmark::State& state) {
    Input::Reset();
    GUI::Reset();
    const Screen screen;
    GuiDrawLists lists;
    std::int64_t frame = 0;
    for (auto _ : state) {
        Input::BeginFrame(++frame);
        // Three passes per frame, each drawing the whole screen. The input pass type is asked for
        // after BeginFrame, and Repaint comes last, so its commands are the ones Build receives.
        for (EventType type : {EventType::Layout, GUI::InputEventType(), EventType::Repaint}) {
            GUI::BeginPass(type);
            screen.Draw();
            GUI::EndPass();
        }
        // Every texture gets the same id, 1, so the lists are built without a graphics device.
        lists.Build(GUI::DrawCommands(), [](Texture&) -> std::uint64_t { return 1; }, 1280.0f, 720.0f);
        benchmark::DoNotOptimize(lists.VertexCount());
    }
    state.counters["vertices"] = static_cast<double>(lists.VertexCount());
}
BENCHMARK(BM_GuiFrameWithDrawLists);

} // namespace
