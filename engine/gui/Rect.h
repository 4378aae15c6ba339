#pragma once
// ---------------------------------------------------------------------------
// Rect: an axis-aligned rectangle in GUI pixels (origin top left, y down),
// also used for texture coordinates (u, v, du, dv).
// ---------------------------------------------------------------------------
#include <algorithm>

#include <glm/glm.hpp>

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Left and top edges inside, right and bottom edges outside, so
    // rectangles that share an edge never both hold a point.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    Rect Offset(glm::vec2 by) const { return Rect{x + by.x, y + by.y, width, height}; }
    // The common part; zero size when they do not overlap.
    Rect Intersect(const Rect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    bool operator==(const Rect&) const = default;
};

} // namespace engine
