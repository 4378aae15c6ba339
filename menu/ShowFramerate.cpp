/*
 * Update counts frames into lastFPS and OnGUI draws that number, while Start sets where the first
 * window begins.
 */
#include "menu/ShowFramerate.h"

#include <charconv>

#include "engine/core/Time.h"
#include "engine/gui/GUI.h"

void ShowFramerate::Start() { timeA = static_cast<float>(engine::Time::TimeSinceLevelLoad()); }

void ShowFramerate::Update() {
    const float now = static_cast<float>(engine::Time::TimeSinceLevelLoad());
    const std::int32_t n = fps + 1;
    if (now - timeA > 1.0f) {
        lastFPS = n;
        timeA = now;
        fps = 0;
    } else {
        fps = n;
    }
}

void ShowFramerate::OnGUI() {
    char text[16];
    // to_chars writes no terminating zero, so the view takes its length from the returned end.
    const auto end = std::to_chars(text, text + sizeof text, lastFPS).ptr;
    engine::GUI::LayoutBox(std::string_view(text, static_cast<std::size_t>(end - text)));
}
