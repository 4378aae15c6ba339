/*
 * Finds what lies under the pointer and turns movement and button 0 into calls on handlers.
 * ProcessPointer lays out the canvases, takes the hit nodes from Raycast, resolves a handler
 * through HandlerAt and compares it with the one remembered from the previous call. That memory
 * shares one static State with the list of drawn elements, which the canvases fill later while
 * they draw.
 */
#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// hover and pressed do not own their components, which may be destroyed between two calls, so
// ProcessPointer checks both with Alive before using them.
struct State {
    std::vector<UI::DrawnElement> drawn;
    std::int64_t drawnFrame = -1;
    UI::PointerRecord pointer;
    Component* hover = nullptr;
    Component* pressed = nullptr;
};
State& S() {
    static State s;
    return s;
}

bool Blocks(const Node& n) {
    for (auto& c : n.Components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled && !g->blocksRaycasts) return false;
    return true;
}

// Adds parents before their children, which is draw order; Raycast reverses it. A blocked or
// inactive node ends the walk for its whole subtree, but a missed rectangle does not, since
// children may reach outside their parent.
void Collect(Node& n, glm::vec2 p, std::vector<Node*>& hits) {
    if (!n.ActiveSelf() || !Blocks(n)) return;
    if (auto* rt = n.GetComponent<RectTransform>(); rt && rt->laidOut && rt->screenRect.Contains(p)) {
        for (auto& c : n.Components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled() && g->raycastTarget) {
                hits.push_back(&n);
                // One matching graphic is enough; going on could list the node twice.
                break;
            }
    }
    for (auto& c : n.Children()) Collect(*c, p, hits);
}

// The component still lives (it may have been destroyed since last frame).
bool Alive(Component* c) {
    if (!c) return false;
    const auto& all = Component::All();
    // The address is looked up before the flag is read, because c may point to freed memory. The
    // two tests must keep this order.
    return std::find(all.begin(), all.end(), c) != all.end() && !c->destroyed;
}

} // namespace

const std::vector<UI::DrawnElement>& UI::Drawn() { return S().drawn; }

void UI::RecordDrawn(DrawnElement e) {
    State& s = S();
    // The first element recorded in a new frame drops the old list, even when ProcessPointer has
    // not run.
    if (s.drawnFrame != Time::frameCount) {
        s.drawn.clear();
        s.drawnFrame = Time::frameCount;
    }
    s.drawn.push_back(std::move(e));
}

std::vector<Canvas*> UI::CanvasesFrontToBack() {
    std::vector<Canvas*> out;
    for (Component* c : Component::All())
        if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->IsActiveAndEnabled()) out.push_back(cv);
    // Component::All is in creation order: later ones are drawn later (on top).
    std::reverse(out.begin(), out.end());
    // The sort must be stable to keep the reversed creation order among canvases of equal depth.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->depth < b->depth; });
    return out;
}

std::vector<Node*> UI::Raycast(glm::vec2 p) {
    std::vector<Node*> all;
    for (Canvas* cv : CanvasesFrontToBack()) {
        // Collect starts at the children, so a group on the canvas node itself is checked here.
        if (!Blocks(*cv->node)) continue;
        std::vector<Node*> hits;
        for (auto& c : cv->node->Children()) Collect(*c, p, hits);
        all.insert(all.end(), hits.rbegin(), hits.rend());
    }
    return all;
}

PointerHandler* UI::HandlerAt(glm::vec2 p, Node** handlerNode) {
    const auto hits = Raycast(p);
    if (handlerNode) *handlerNode = nullptr;
    if (hits.empty()) return nullptr;
    // Only the nearest element counts: what it covers does not get the pointer.
    for (Node* n = hits.front(); n; n = n->Parent()) {
        for (auto& c : n->Components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && !c->destroyed && h->HandlesPointer()) {
                if (handlerNode) *handlerNode = n;
                return h;
            }
        }
        // The canvas's own components have been tried by now; nodes above it do not receive the
        // pointer.
        if (n->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

const UI::PointerRecord& UI::Pointer() { return S().pointer; }

void UI::LayoutAll() {
    for (Canvas* cv : CanvasesFrontToBack()) cv->Layout();
}

void UI::ProcessPointer() {
    State& s = S();
    // A new frame: its repaint pass fills the list again.
    s.drawn.clear();
    s.drawnFrame = Time::frameCount;
    LayoutAll();
    // A dead handler is forgotten without an exit call, and before the casts below could touch it.
    if (!Alive(s.hover)) s.hover = nullptr;
    if (!Alive(s.pressed)) s.pressed = nullptr;

    const glm::vec2 p = Input::mousePosition;
    s.pointer.position = p;
    s.pointer.hovered.clear();
    const auto hits = Raycast(p);
    if (!hits.empty())
        for (Node* n = hits.front(); n; n = n->Parent()) {
            s.pointer.hovered.push_back(n);
            if (n->GetComponent<Canvas>()) break;
        }

    Node* handlerNode = nullptr;
    PointerHandler* h = HandlerAt(p, &handlerNode);
    Component* hc = dynamic_cast<Component*>(h);
    // HandlerAt passes over handlers that refuse the pointer, so a button disabled under a resting
    // pointer gets its exit here too.
    if (hc != s.hover) {
        if (auto* old = dynamic_cast<PointerHandler*>(s.hover)) old->OnPointerExit();
        s.hover = hc;
        if (h) h->OnPointerEnter();
    }
    if (Input::GetMouseButtonDown(0)) {
        // A press over no handler stores null, so dragging onto a button and releasing there does
        // not click it.
        s.pressed = hc;
        if (h) h->OnPointerDown();
    }
    if (Input::GetMouseButtonUp(0)) {
        Component* was = s.pressed;
        s.pressed = nullptr;
        if (auto* ph = dynamic_cast<PointerHandler*>(was)) {
            ph->OnPointerUp();
            // Checked again because OnPointerUp may have destroyed the component.
            if (was == hc && Alive(was)) ph->OnPointerClick();
        }
    }
    s.pointer.pressed = s.pressed ? s.pressed->node : nullptr;
}

void UI::Reset() { S() = State{}; }

} // namespace engine
