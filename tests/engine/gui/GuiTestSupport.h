/*
 * Gives GUI tests a log sink that keeps messages, single-colour textures, a skin parsed from a
 * JSON string and a driver that runs GUI code. The skin's image paths are looked up in one static
 * map, so tests can compare texture pointers with its entries. The driver starts a frame, leaves
 * room to feed input, then runs the same callable in three passes, ending with the repaint. Input,
 * GUI, the log sink and the texture loader are global state, so these helpers must not be used
 * from several threads at once.
 */
#pragma once
// Shared pieces of the GUI tests: log capture, generated textures, a small
// skin, and frames of GUI passes driven by hand.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"
#include "engine/input/Input.h"

namespace guitest {

// The sink holds a pointer to this object, so it must not be copied or moved while installed.
// Nested captures have to end in reverse order, as each one puts back the sink it found.
struct LogCapture {
    std::vector<std::string> lines;
    engine::Log::Sink previous;
    LogCapture() {
        previous = engine::Log::SetSink([this](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { engine::Log::SetSink(previous); }
    bool Mentions(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

inline engine::TexturePtr Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    auto t = std::make_shared<engine::Texture>(w, h);
    // Each pixel is four bytes, red, green, blue, alpha. The loop relies on the constructor having
    // sized the buffer.
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = r;
        t->pixels[i + 1] = g;
        t->pixels[i + 2] = b;
        t->pixels[i + 3] = a;
    }
    return t;
}

// Images the test skin refers to, by resource path.
inline std::map<std::string, engine::TexturePtr>& SkinImages() {
    // Built on first use and kept for the whole process, so the pointers stay the same across
    // tests and skins.
    static std::map<std::string, engine::TexturePtr> images = {
        {"Test/Box", Solid(8, 8, 10, 10, 10)},
        {"Test/Button", Solid(8, 8, 100, 100, 100)},
        {"Test/ButtonHover", Solid(8, 8, 150, 150, 150)},
        {"Test/ButtonActive", Solid(8, 8, 50, 50, 50)},
        {"Test/Frame", Solid(30, 30, 200, 0, 0)},
    };
    return images;
}

inline const char* testSkinJson = R"({
  "fontSize": 20,
  "box": { "normal": { "background": "Test/Box", "textColor": [1, 1, 1, 1] }, "padding": [0, 0, 0, 0] },
  "label": { "normal": { "textColor": [0, 0, 0, 1] }, "padding": [0, 0, 0, 0], "wordWrap": false },
  "button": { "alignment": "MiddleCenter", "padding": [0, 0, 0, 0],
              "normal": { "background": "Test/Button", "textColor": [1, 1, 0, 1] },
              "hover":  { "background": "Test/ButtonHover" },
              "active": { "background": "Test/ButtonActive" } },
  "window": { "border": [10, 10, 10, 10], "normal": { "background": "Test/Frame" } },
  "customStyles": [ { "name": "Terms", "fontSize": 30, "wordWrap": true },
                    { "name": "Info", "base": "button", "normal": { "background": "Test/Missing" } } ]
})";

inline std::shared_ptr<engine::GUISkin> TestSkin() {
    // The loader is installed only while the skin is parsed and then set to null. A path not in
    // the map gives a null texture, as "Test/Missing" does.
    engine::GUISkin::textureLoader = [](const std::string& path) -> engine::TexturePtr {
        auto it = SkinImages().find(path);
        return it == SkinImages().end() ? nullptr : it->second;
    };
    auto skin = engine::GUISkin::FromJson(testSkinJson, "TestSkin");
    engine::GUISkin::textureLoader = nullptr;
    return skin;
}

// Frames of GUI passes over a callable standing in for OnGUI code.
struct GuiDriver {
    std::int64_t frame = 0;
    GuiDriver() {
        engine::Input::Reset();
        engine::GUI::Reset();
    }
    // The callable is not forwarded, because Passes calls the same one three times.
    template <class F> void Pass(engine::EventType type, F&& onGui) {
        engine::GUI::BeginPass(type);
        onGui();
        engine::GUI::EndPass();
    }
    // Starts the input of a new frame; feed Input between this and Passes.
    void NewFrame() { engine::Input::BeginFrame(++frame); }
    template <class F> void Passes(F&& onGui) {
        Pass(engine::EventType::Layout, onGui);
        // The event type is asked for only after the layout pass, and input must have been fed by
        // then. A counter in the callable goes up once per pass, not once per frame.
        Pass(engine::GUI::InputEventType(), onGui);
        Pass(engine::EventType::Repaint, onGui);
    }
    template <class F> void Frame(F&& onGui) {
        NewFrame();
        Passes(onGui);
    }
};

} // namespace guitest
