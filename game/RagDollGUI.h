#pragma once
// ---------------------------------------------------------------------------
// RagDollGUI: the pose handles the player drags to pose the passenger.
//
// Four handles (hands, back - which the enumeration calls Head -, feet and
// seat belt), each an icon beside a point on the body joined to it by a
// short line. A press on an icon or its line selects that part; while the
// pointer stays down its movement changes the part's pose parameter or the
// belt's; the release ends the selection. Dragging the belt moves the camera
// to the belt view and the release moves it back.
//
// It works in three places of a frame: Update (fade, end of a drag, belt
// upper shape following the back), LateUpdate (drag movement to parameter)
// and OnGUI (drawing and picking, in every pass). The icons are the named
// GUI elements "Hands", "Head", "Feet" and "Belt", which scripts aim at.
// ---------------------------------------------------------------------------
#include <array>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gui/Rect.h"
#include "engine/render/Texture.h"
#include "game/Utility.h"

namespace engine {
class Node;
}

class RagDollGUI : public engine::Component {
public:
    enum class SelectedPart : int { None = 0, Head = 1, Hands = 2, Belt = 3, Feet = 4 };   // Head: the back handle

    // --- Shared scene state ---
    // Class-level, untouched by scene loads.
    static inline SelectedPart selected = SelectedPart::None;   // the handle being dragged; None once released
    // Which handles were selected since the handles were last shown, indexed
    // by SelectedPart; entry None is set on every GUI pass without a selection.
    static inline std::array<bool, 5> modified{};

    // --- Visibility ----------------------------------------------------------
    // 1 shows the handles, 0 hides them (and makes them unpickable). Replaced
    // by ShowGUI, HideGUI and at start, never restarted.
    static inline Utility::Fader showGUIFader{0.0f, Utility::Fader::Directions::down, 1.0f};
    // Fades the handles in over 0.5 s and forgets which were used.
    static void ShowGUI();
    // Fades the handles out over 0.5 s; `modified` is kept for the crash log.
    static void HideGUI();

    // --- Scene configuration ---------------------------------------------------
    engine::Node* feetPoint = nullptr;   // body points the handles are attached to
    engine::Node* backPoint = nullptr;
    engine::Node* handPoint = nullptr;
    engine::Node* beltPoint = nullptr;
    bool goDownBelt = true;              // dragging the belt moves the camera to the belt view

    // --- Images (loaded at start) ----------------------------------------------
    engine::TexturePtr handHT, handHT_Active;   // "GUI/Hand", "GUI/Hand_Active"
    engine::TexturePtr feetHT, feetHT_Active;   // "GUI/Feet", "GUI/Feet_Active"
    engine::TexturePtr backHT, backHT_Active;   // "GUI/Back", "GUI/Back_Active"
    engine::TexturePtr beltHT, beltHT_Active;   // "GUI/SeatBelt", "GUI/SeatBelt_Active"
    engine::TexturePtr connect_LD, connect_LU, connect_RD, connect_RU;   // "GUI/Connect_.."

    // --- Working values of the handle being drawn ---------------------------------
    glm::vec2 connectPoint{0.0f, 0.0f};        // line centre, GUI pixels
    glm::vec2 centerButtonPoint{0.0f, 0.0f};   // icon centre, GUI pixels
    const engine::Texture* connect = nullptr;  // line image
    bool mouseIn = false;                      // the pointer is over the icon or its line
    float buttonDim = 0.0f;                    // icon size, pixels: 0.2 x the screen height

    // --- Geometry and drag maths (pure, for callers and tests) ----------------------
    // Where a handle's icon and line go for an anchor at `position` (GUI
    // pixels) and icon size `dim`. `left` puts the icon right of the anchor
    // (its line leaves the anchor to the left of the icon), `up` below it.
    enum class Line : int { RD = 0, LD = 1, LU = 2, RU = 3 };   // which connect_.. image
    struct Placement {
        glm::vec2 lineCentre{0.0f, 0.0f};
        glm::vec2 iconCentre{0.0f, 0.0f};
        Line line = Line::RD;
        engine::Rect iconRect;   // dim x dim around iconCentre
        engine::Rect lineRect;   // 1.5 dim x 0.375 dim around lineCentre
    };
    static Placement Place(glm::vec2 position, float dim, bool left, bool up);
    // Drag rate for the screen's density: 1 up to 218 dpi (and when the
    // platform does not say, dpi 0), falling linearly to 0.5 at 442 dpi.
    static float DensityFactor(float dpi);
    // Adds one frame's pointer movement `axis` (GUI pixels, y down) to the
    // parameter of `part`, unclamped (pose model and belt clamp it).
    static void ApplyDrag(SelectedPart part, glm::vec2 axis, float k, bool firstGameVersion);

    // Draws one handle and tells whether the pointer went down on it this
    // frame while interaction is allowed. alpha: opacity 0-1.
    bool DrawSlider(glm::vec2 position, float dim, const engine::Texture* texture,
                    const engine::Texture* textureActive, bool left, bool up, bool isSelected, float alpha);
    // The GUI element name of each handle's icon ("" for None).
    static std::string_view HandleName(SelectedPart part);

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;

private:
    // GUI point of a body point as the main camera sees it; the screen's
    // top-left corner without a node or a camera.
    static glm::vec2 AnchorPoint(const engine::Node* anchor);
    void DrawHandle(SelectedPart part, const engine::Node* anchor, const engine::TexturePtr& icon,
                    const engine::TexturePtr& iconActive, bool left, bool up, float alpha);
};
