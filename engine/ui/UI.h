#pragma once
// ---------------------------------------------------------------------------
// UI: the retained interface layer as a whole: the pointer step, the hit
// test through every canvas, and what was drawn, readable headless the way
// GUI::DrawCommands() is.
//
// Hit test: canvases front to back (smaller depth first; at equal depth the
// later created first), inside a canvas elements in reverse draw order. An
// element is hit when its node is active, it has a Graphic with
// raycastTarget whose screen rectangle holds the point, and no CanvasGroup
// above it has blocksRaycasts off. The pointer goes to the nearest
// PointerHandler on the hit node or above it that handles the pointer.
//
// Pointer step (once a frame, before Update, UiService): enter/exit when the
// handler under the pointer changes, down when button 0 goes down, up when
// it goes up (to the handler pressed), click when it goes up over the
// handler it went down on.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gui/Rect.h"

namespace engine {

class Canvas;
class Node;
class PointerHandler;

class UI {
public:
    struct DrawnElement {
        Node* node = nullptr;   // valid until the end of the frame
        std::string name;       // the node's name
        std::string kind;       // "Image", "Text"
        Rect rect;              // GUI pixels
        glm::vec4 color{1.0f};  // tint with the groups' alpha applied
        int depth = 0;          // GUI depth of its canvas
    };
    struct PointerRecord {
        glm::vec2 position{0.0f};
        std::vector<Node*> hovered;   // hit node first, then its ancestors up to the canvas
        Node* pressed = nullptr;      // node of the handler the press went to
    };

    // Elements drawn in the last repaint pass, in draw order.
    static const std::vector<DrawnElement>& Drawn();
    // Nodes hit at point (GUI pixels), nearest first (layout of the last pass).
    static std::vector<Node*> Raycast(glm::vec2 point);
    // The handler under point, or nullptr.
    static PointerHandler* HandlerAt(glm::vec2 point, Node** handlerNode = nullptr);
    static const PointerRecord& Pointer();
    // Every active canvas, front to back.
    static std::vector<Canvas*> CanvasesFrontToBack();

    static void LayoutAll();
    static void ProcessPointer();
    static void Reset();

    // Called by Canvas while it draws.
    static void RecordDrawn(DrawnElement element);
};

} // namespace engine
