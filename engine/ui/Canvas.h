#pragma once
// ---------------------------------------------------------------------------
// Canvas: the root of a retained interface tree, covering the screen. Its
// size in canvas units is the screen size divided by ScaleFactor():
//   ConstantPixelSize:   scaleFactor as set;
//   ScaleWithScreenSize: 2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
// (so a 1080x1920 reference on a 540x960 screen gives 0.5).
//
// The canvas lays out its tree (RectTransforms) before Update (UI's frame
// service) and again in the GUI's repaint pass, where it draws its elements
// in tree order (parents behind children) at GUI depth `depth`: the same
// draw list as the immediate-mode GUI, so a canvas at depth 0 covers GUI
// code drawn at depth 1 and lies under GUI code at depth -1; at equal depth
// the component created later is drawn later (on top).
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace engine {

class Canvas : public Component {
public:
    enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;   // 0 follows the width, 1 the height
    float scaleFactor = 1.0f;          // ConstantPixelSize
    int depth = 0;                     // GUI depth: greater is further back

    float ScaleFactor() const;
    static float ScaleFactorFor(ScaleMode mode, glm::vec2 reference, float match, float constant, glm::vec2 screen);
    glm::vec2 Size() const;   // canvas units

    // Lays out the whole tree for the current screen.
    void Layout();
    // Layout, then the draw commands of the tree (repaint pass only).
    void Draw();

    void OnGUI() override;
};

} // namespace engine
