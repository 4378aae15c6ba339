#pragma once
// Checks one repaint pass's draw commands (GUI::DrawCommands) for the faults
// a window shape can cause: something drawn past the screen's edges, a text
// spilling out of the box it is drawn in, two texts printed over each
// other. A text's box is the smallest image or fill drawn before it that
// holds the text's centre (a card, a window, a button); texts with no such
// box need only stay on screen. What a scroll view clips away counts as
// not drawn. Each fault is one line naming the commands involved.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui/DrawCommand.h"
#include "engine/gui/GUI.h"

namespace layout_check {

inline std::string Describe(const engine::DrawCommand& c) {
    const char* kind = c.kind == engine::DrawCommand::Kind::Text ? "text" : c.kind == engine::DrawCommand::Kind::Fill ? "fill" : "image";
    std::string s = std::string(kind) + " (" + std::to_string(static_cast<int>(c.rect.x)) + ", " +
                    std::to_string(static_cast<int>(c.rect.y)) + ", " + std::to_string(static_cast<int>(c.rect.width)) + ", " +
                    std::to_string(static_cast<int>(c.rect.height)) + ")";
    if (c.kind == engine::DrawCommand::Kind::Text) s += " \"" + c.text.substr(0, 40) + "\"";
    else if (c.texture) s += " " + c.texture->source;
    return s;
}

inline engine::Rect Visible(const engine::DrawCommand& c) { return c.rect.Intersect(c.clip); }

inline bool Inside(const engine::Rect& inner, const engine::Rect& outer, float tolerance) {
    return inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance &&
           inner.x + inner.width <= outer.x + outer.width + tolerance &&
           inner.y + inner.height <= outer.y + outer.height + tolerance;
}

// A box a text can be drawn in: a skin style's frame (its nine slices are
// consecutive images of one texture, merged here into one rectangle) or a
// solid fill. Other images (logos, pictures) have transparent margins and
// texts may cross them.
struct Box {
    engine::Rect rect;
    std::size_t after = 0;   // index in the shown list of the command that ends it
    const engine::DrawCommand* first = nullptr;
};

inline bool IsBox(const engine::DrawCommand& c) {
    if (c.kind == engine::DrawCommand::Kind::Fill) return true;
    return c.kind == engine::DrawCommand::Kind::Image && c.texture && c.texture->source.find("/Skin/") != std::string::npos;
}

inline engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return engine::Rect{x0, y0, x1 - x0, y1 - y0};
}

// allowedOffScreen: texture sources of images whose rectangle may pass an
// edge because their own pixels stop short of it.
inline std::vector<std::string> Problems(const std::vector<engine::DrawCommand>& commands, float W, float H,
                                         const std::vector<std::string>& allowedOffScreen = {}) {
    constexpr float tolerance = 1.5f;   // pixel rounding of text positions and borders
    std::vector<std::string> problems;
    const engine::Rect screen{0.0f, 0.0f, W, H};
    std::vector<const engine::DrawCommand*> shown;
    for (const engine::DrawCommand& c : commands) {
        const engine::Rect v = Visible(c);
        if (c.color.a < 0.02f || v.width <= 0.0f || v.height <= 0.0f) continue;
        shown.push_back(&c);
        const bool allowed = c.texture && std::find(allowedOffScreen.begin(), allowedOffScreen.end(), c.texture->source) !=
                                              allowedOffScreen.end();
        if (!allowed && !Inside(v, screen, tolerance)) problems.push_back("off screen: " + Describe(c));
    }
    std::vector<Box> boxes;
    std::vector<std::size_t> covers;   // indices of images over (nearly) the whole screen: a new layer
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const engine::DrawCommand& c = *shown[i];
        const engine::Rect v = Visible(c);
        if (c.kind != engine::DrawCommand::Kind::Text && v.width * v.height > 0.8f * W * H) covers.push_back(i);
        if (!IsBox(c)) continue;
        if (!boxes.empty() && boxes.back().after + 1 == i && c.kind == engine::DrawCommand::Kind::Image &&
            boxes.back().first->texture == c.texture) {
            boxes.back().rect = Union(boxes.back().rect, v);
            boxes.back().after = i;
        } else {
            boxes.push_back(Box{v, i, &c});
        }
    }
    auto sameLayer = [&](std::size_t a, std::size_t b) {
        for (std::size_t k : covers)
            if (k > a && k < b) return false;
        return true;
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const engine::DrawCommand& t = *shown[i];
        if (t.kind != engine::DrawCommand::Kind::Text) continue;
        const engine::Rect tv = Visible(t);
        const glm::vec2 centre{tv.x + tv.width * 0.5f, tv.y + tv.height * 0.5f};
        const Box* box = nullptr;
        for (const Box& b : boxes) {
            if (b.after >= i || !sameLayer(b.after, i)) continue;
            if (b.rect.width * b.rect.height > 0.8f * W * H || !b.rect.Contains(centre)) continue;
            if (!box || b.rect.width * b.rect.height < box->rect.width * box->rect.height) box = &b;
        }
        if (box && !Inside(tv, box->rect, tolerance))
            problems.push_back("out of its box: " + Describe(t) + " in " + Describe(*box->first));
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const engine::DrawCommand& u = *shown[j];
            if (u.kind != engine::DrawCommand::Kind::Text || !sameLayer(i, j)) continue;
            const engine::Rect overlap = tv.Intersect(Visible(u));
            if (overlap.width > 2.0f && overlap.height > 2.0f)
                problems.push_back("texts overlap: " + Describe(t) + " and " + Describe(u));
        }
    }
    return problems;
}

inline std::vector<std::string> Problems(const std::vector<std::string>& allowedOffScreen = {}) {
    return Problems(engine::GUI::DrawCommands(), engine::GUI::ScreenWidth(), engine::GUI::ScreenHeight(), allowedOffScreen);
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

} // namespace layout_check
