/*
 * Turns a tree of nodes into screen rectangles and then into GUI draw calls. Layout walks down
 * from the canvas's children with the unscaled parent rectangle and a running map to the screen,
 * and stores its results on each RectTransform. Draw repeats the layout, then walks the same tree
 * and reads those stored rectangles, so the two steps must keep this order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {

// Canvas units to screen pixels (y up): screen = offset + scale * p.
struct Affine {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
};

// Inactive nodes are laid out too. A node without a RectTransform hands its parent's rectangle and
// map on unchanged, and its localScale is ignored.
void LayoutNode(Node& n, const Rect& parent, const Affine& toScreen, float screenH) {
    Rect own = parent;
    Affine childSpace = toScreen;
    if (auto* rt = n.GetComponent<RectTransform>()) {
        own = rt->Compute(parent);
        rt->parentSize = glm::vec2(parent.width, parent.height);
        rt->rect = own;
        // Example in one axis: with the pivot point at 50 and s = 0.5 the offset grows by 25, so
        // 50 maps to 25 + 0.5 * 50 = 50 and stays in place.
        const glm::vec2 pivotPoint = glm::vec2(own.x, own.y) + rt->pivot * glm::vec2(own.width, own.height);
        const glm::vec2 s(n.localScale.x, n.localScale.y);
        // Scale about the pivot point: p' = pivot + s * (p - pivot).
        childSpace.offset = toScreen.Apply(pivotPoint * (glm::vec2(1.0f) - s));
        childSpace.scale = toScreen.scale * s;
        const glm::vec2 a = childSpace.Apply(glm::vec2(own.x, own.y));
        const glm::vec2 b = childSpace.Apply(glm::vec2(own.xMax(), own.yMax()));
        // A negative localScale swaps the corners; sorting them keeps the width and height from
        // going negative.
        const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
        rt->screenRect = Rect{lo.x, screenH - hi.y, hi.x - lo.x, hi.y - lo.y};
        rt->laidOut = true;
    }
    for (auto& c : n.Children()) LayoutNode(*c, own, childSpace, screenH);
}

// Counts the enabled groups on this node alone; DrawNode multiplies the result into the alpha it
// passes down.
float GroupAlpha(const Node& n) {
    float a = 1.0f;
    for (auto& c : n.Components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled) a *= g->alpha;
    return a;
}

void DrawNode(Node& n, float alpha, float scale, int depth) {
    if (!n.ActiveSelf()) return;
    alpha *= GroupAlpha(n);
    auto* rt = n.GetComponent<RectTransform>();
    // A node mirrored by a negative y scale must still give a positive font size.
    if (rt) scale *= std::fabs(n.localScale.y);
    // Skips this node's own drawing only. The children are still visited, since they may lie
    // outside an empty parent.
    if (rt && alpha > 0.0f && rt->screenRect.width > 0.0f && rt->screenRect.height > 0.0f) {
        auto* button = n.GetComponent<Button>();
        if (button && button->IsActiveAndEnabled()) {
            // A named hit area, so that scripted input can aim at "@Name".
            GUI::SetNextControlName(n.name);
            GUI::DrawTexture(rt->screenRect, nullptr);
        }
        for (auto& c : n.Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->IsActiveAndEnabled()) continue;
            // The tint goes into the component's own color for the length of the call. Without the
            // restore below it would multiply up frame after frame.
            const glm::vec4 saved = g->color;
            if (button && button->IsActiveAndEnabled() && dynamic_cast<Text*>(g) == nullptr) g->color *= button->CurrentTint();
            GUI::depth = depth;
            GUI::color = glm::vec4(1.0f);
            g->Draw(rt->screenRect, alpha, scale);
            UI::RecordDrawn({&n, n.name, dynamic_cast<Text*>(g) ? "Text" : "Image", rt->screenRect,
                             glm::vec4(glm::vec3(g->color), g->color.a * alpha), depth});
            g->color = saved;
        }
    }
    for (auto& c : n.Children()) DrawNode(*c, alpha, scale, depth);
}

} // namespace

float Canvas::ScaleFactorFor(ScaleMode mode, glm::vec2 reference, float match, float constant, glm::vec2 screen) {
    if (mode == ScaleMode::ConstantPixelSize || reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f)
        return constant > 0.0f ? constant : 1.0f;
    // Example: reference 1080x1920 on a 540x1920 screen gives lw = -1 and lh = 0, so match 0.5
    // yields 2^-0.5, about 0.71.
    const float lw = std::log2(screen.x / reference.x);
    const float lh = std::log2(screen.y / reference.y);
    return std::exp2(lw + (lh - lw) * std::clamp(match, 0.0f, 1.0f));
}

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(scaleMode, referenceResolution, matchWidthOrHeight, scaleFactor,
                          glm::vec2(static_cast<float>(Input::screenWidth), static_cast<float>(Input::screenHeight)));
}

glm::vec2 Canvas::Size() const {
    return glm::vec2(static_cast<float>(Input::screenWidth), static_cast<float>(Input::screenHeight)) / ScaleFactor();
}

void Canvas::Layout() {
    const float k = ScaleFactor();
    const glm::vec2 size = Size();
    Affine toScreen;
    toScreen.scale = glm::vec2(k);
    const Rect root{0.0f, 0.0f, size.x, size.y};
    for (auto& c : node->Children()) LayoutNode(*c, root, toScreen, static_cast<float>(Input::screenHeight));
}

void Canvas::Draw() {
    Layout();
    // Depth and colour are shared by all GUI code and DrawNode overwrites them, so they are put
    // back afterwards.
    const int savedDepth = GUI::depth;
    const glm::vec4 savedColor = GUI::color;
    // The walk starts at the children, so a group on the canvas node itself has to be applied
    // here.
    const float alpha = GroupAlpha(*node);
    for (auto& c : node->Children()) DrawNode(*c, alpha, ScaleFactor(), depth);
    GUI::depth = savedDepth;
    GUI::color = savedColor;
}

void Canvas::OnGUI() {
    if (Event::current.type == EventType::Repaint) Draw();
}

} // namespace engine
