/*
 * Looks the control up by name and returns one text per problem, so an empty list means that the
 * checks all held. The rects and draw commands come from GUI's records, so a repaint has to have
 * run before Problems is called. A missing control ends the run at once, since the other checks
 * need its rect; those add up.
 */
#pragma once
// Checks the full-screen control (FullScreenButton, named "FullScreen") in
// the last repaint pass: drawn, inside the screen, armed where it is drawn,
// and clear of every other pressable element and every text.
#include <string>
#include <vector>

#include "engine/gui/DrawCommand.h"
#include "engine/gui/GUI.h"
#include "engine/platform/FullScreenRequest.h"
#include "tests/support/LayoutCheck.h"

namespace fullscreen_check {

inline std::string Describe(const engine::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
           std::to_string(static_cast<int>(r.width)) + ", " + std::to_string(static_cast<int>(r.height)) + ")";
}

// More than half a pixel must be shared in both directions, so neighbours that touch or overlap by
// rounding pass: a strip 0.4 wide and 30 high is no overlap.
inline bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect o = a.Intersect(b);
    return o.width > 0.5f && o.height > 0.5f;
}

inline std::vector<std::string> Problems() {
    using engine::GUI;
    std::vector<std::string> problems;
    const auto control = GUI::FindNamedRect("FullScreen");
    if (!control) return {"not shown"};
    const float W = GUI::ScreenWidth(), H = GUI::ScreenHeight();
    if (control->x < 0 || control->y < 0 || control->x + control->width > W || control->y + control->height > H)
        problems.push_back("off screen: " + Describe(*control));
    const auto armed = engine::FullScreenRequest::Armed();
    if (!armed || armed->x != control->x || armed->y != control->y || armed->width != control->width ||
        armed->height != control->height)
        problems.push_back("not armed where it is drawn");
    for (const engine::HitRect& h : GUI::HitRects()) {
        if (h.name == "FullScreen") continue;
        if (Overlap(h.rect, *control))
            problems.push_back("over " + (h.name.empty() ? std::string("a button") : h.name) + " " + Describe(h.rect));
    }
    for (const engine::DrawCommand& c : GUI::DrawCommands()) {
        // Text with an alpha under 0.02 is as good as invisible and may lie under the control.
        if (c.kind != engine::DrawCommand::Kind::Text || c.color.a < 0.02f) continue;
        if (Overlap(layout_check::Visible(c), *control)) problems.push_back("over " + layout_check::Describe(c));
    }
    return problems;
}

} // namespace fullscreen_check
