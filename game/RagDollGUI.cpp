/*
 * Turns presses and pointer movement on four on-screen handles into the class-level pose
 * parameters of RagdollManager and BeltManager. OnGUI projects each anchor through the main
 * camera, draws its handle and sets `selected` on a press; LateUpdate feeds the pointer's movement
 * to the selected part, and Update clears the selection when the button comes up. A fader sets the
 * visibility and, at zero, stops both drawing and picking. Selection, fader and `modified` are
 * static, so Start has to reset them.
 */
#include "game/RagDollGUI.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/PoseGeometry.h"
#include "game/RagdollManager.h"
#include "menu/MainScreen.h"
#include "menu/MousePointerManager.h"

namespace {

using Fader = Utility::Fader;
using Part = RagDollGUI::SelectedPart;

// The enumerators run from 0 to 4 and index the five entries of `modified`; a new part needs a
// larger array.
std::size_t Index(Part part) { return static_cast<std::size_t>(part); }

} // namespace

// --- Visibility ---------------------------------------------------------------

void RagDollGUI::ShowGUI() {
    showGUIFader = Fader(0.0f, Fader::Directions::up, 0.5f);
    showGUIFader.StartFading();
    modified = {};
}

// Starts from full visibility whatever the old fader held, and leaves `selected` alone, so a drag
// in progress lasts until Update sees the release.
void RagDollGUI::HideGUI() {
    showGUIFader = Fader(1.0f, Fader::Directions::down, 0.5f);
    showGUIFader.StartFading();
}

// --- Geometry and drag maths ----------------------------------------------------

RagDollGUI::Placement RagDollGUI::Place(glm::vec2 position, float dim, bool left, bool up) {
    // Offsets are multiples of the icon size, so the layout scales with it. With dim 200 and the
    // anchor at (800, 500), neither left nor up puts the line centre at (680, 500) and the icon
    // centre at (452, 470). The line is 300 wide and spans x 530 to 830, so it overlaps both the
    // icon's right edge at 552 and the anchor.
    const float x = position.x, y = position.y, d = dim;
    Placement p;
    if (!left && !up) {
        p.line = Line::RD;
        p.lineCentre = {x - 0.6f * d, y};
        p.iconCentre = {x - 1.74f * d, y - 0.15f * d};
    } else if (left && !up) {
        p.line = Line::LD;
        p.lineCentre = {x + 0.59f * d, y};
        p.iconCentre = {x + 1.8f * d, y - 0.15f * d};
    } else if (left && up) {
        p.line = Line::LU;
        p.lineCentre = {x + 0.6f * d, y};
        p.iconCentre = {x + 1.82f * d, y + 0.1f * d};
    } else {
        p.line = Line::RU;
        p.lineCentre = {x - 0.6f * d, y};
        p.iconCentre = {x - 1.69f * d, y + 0.14f * d};
    }
    p.iconRect = Utility::QuadRect(p.iconCentre.x, p.iconCentre.y, d, 1.0f);
    p.lineRect = Utility::QuadRect(p.lineCentre.x, p.lineCentre.y, 1.5f * d, 0.25f);
    return p;
}

float RagDollGUI::DensityFactor(float dpi) {
    if (dpi == 0.0f) return 1.0f;
    // 330 dpi gives (330 - 218) / 224 = 0.5 and so a factor of 0.75.
    return 1.0f - 0.5f * PoseGeometry::Clamp01((dpi - 218.0f) / 224.0f);
}

void RagDollGUI::ApplyDrag(SelectedPart part, glm::vec2 axis, float k, bool firstGameVersion) {
    const float ax = axis.x, ay = axis.y;
    switch (part) {
    case Part::Head:
        // At k = 1, 100 pixels to the right add 0.6 in the first version and 0.4 otherwise, where
        // 100 pixels up (ay = -100) add another 0.15.
        if (firstGameVersion)
            RagdollManager::backAlpha += k * 0.006f * ax;
        else
            RagdollManager::backAlpha += k * 0.004f * ax - k * 0.0015f * ay;
        break;
    case Part::Hands:
        // RagdollManager::HandsStep takes the hands' height from handsAlpha.x and their forward
        // distance from handsAlpha.y, hence vertical movement goes to x and horizontal movement to
        // y.
        RagdollManager::handsAlpha.x += k * 0.0027f * ay;
        RagdollManager::handsAlpha.y += k * 0.0035f * ax;
        break;
    case Part::Belt:
        // Only the vertical part follows the density: the belt's sideways
        // travel is short on every screen.
        BeltManager::alpha += 0.005f * ax - k * 0.005f * ay;
        break;
    case Part::Feet: RagdollManager::feetAlpha -= k * 0.007f * ax; break;
    case Part::None: break;
    }
}

// The views refer to string literals, so they stay valid after the call.
std::string_view RagDollGUI::HandleName(SelectedPart part) {
    switch (part) {
    case Part::Hands: return "Hands";
    case Part::Head: return "Head";
    case Part::Feet: return "Feet";
    case Part::Belt: return "Belt";
    case Part::None: break;
    }
    return "";
}

// --- Lifecycle --------------------------------------------------------------------

void RagDollGUI::Start() {
    // Static state survives a scene load, so a selection or marks from the previous scene must be
    // cleared here.
    modified = {};
    // Fully visible until the first HideGUI, and idle.
    showGUIFader = Fader(1.0f, Fader::Directions::down, 1.0f);
    selected = Part::None;

    handHT = engine::Texture::Load("GUI/Hand");
    handHT_Active = engine::Texture::Load("GUI/Hand_Active");
    feetHT = engine::Texture::Load("GUI/Feet");
    feetHT_Active = engine::Texture::Load("GUI/Feet_Active");
    backHT = engine::Texture::Load("GUI/Back");
    backHT_Active = engine::Texture::Load("GUI/Back_Active");
    beltHT = engine::Texture::Load("GUI/SeatBelt");
    beltHT_Active = engine::Texture::Load("GUI/SeatBelt_Active");
    connect_LD = engine::Texture::Load("GUI/Connect_LD");
    connect_LU = engine::Texture::Load("GUI/Connect_LU");
    connect_RD = engine::Texture::Load("GUI/Connect_RD");
    connect_RU = engine::Texture::Load("GUI/Connect_RU");
}

void RagDollGUI::Update() {
    showGUIFader.Update(engine::Time::deltaTime);

    if (engine::Input::GetMouseButtonUp(0)) {
        // Tested before the selection is cleared, or the camera would stay in the belt view.
        if (selected == Part::Belt) CameraManager::ChangeMode(CameraManager::Mode::Main, false);
        selected = Part::None;
    }

    // The same straightening the back gets in scenario B while the camera
    // shows the belt, so the belt's upper shape stays on the trunk.
    const float offset = GameManager::firstGameVersion ? 0.0f : (1.0f - CameraManager::alfaBelt) * 0.4f;
    // RagdollManager::UpdateBack bends the trunk by the same sum, clamped there; change both
    // together.
    BeltManager::alphaUp = RagdollManager::backAlphaLerp + offset;
}

void RagDollGUI::LateUpdate() {
    const float k = DensityFactor(engine::Input::dpi);
    if (selected == Part::Belt && goDownBelt) CameraManager::ChangeMode(CameraManager::Mode::Belt, false);
    ApplyDrag(selected, MousePointerManager::axis, k, GameManager::firstGameVersion);
}

// --- GUI --------------------------------------------------------------------------

glm::vec2 RagDollGUI::AnchorPoint(const engine::Node* anchor) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!anchor || !camera) return {0.0f, 0.0f};
    // Through the viewport, so the renderer's pixels and the GUI's need not agree.
    const glm::vec3 v = camera->WorldToViewportPoint(anchor->GetPosition());
    // Viewport y grows upwards and GUI y downwards: (0.25, 0.75) on a 1920 x 1080 GUI becomes
    // (480, 270).
    return {v.x * engine::GUI::ScreenWidth(), (1.0f - v.y) * engine::GUI::ScreenHeight()};
}

bool RagDollGUI::DrawSlider(glm::vec2 position, float dim, const engine::Texture* texture,
                            const engine::Texture* textureActive, bool left, bool up, bool isSelected, float alpha) {
    const Placement p = Place(position, dim, left, up);
    connectPoint = p.lineCentre;
    // At an extreme pose, or on a narrow window, the icon would leave the
    // screen; it stops at the edge and its line still points at the body.
    const float half = 0.5f * dim;
    const float W = engine::GUI::ScreenWidth(), H = engine::GUI::ScreenHeight();
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
    // not allow: a screen 150 wide with an icon of 200 gives 100 for both.
    centerButtonPoint = {std::clamp(p.iconCentre.x, half, std::max(half, W - half)),
                         std::clamp(p.iconCentre.y, half, std::max(half, H - half))};
    // `connect` only borrows the image; the connect_.. members own it.
    switch (p.line) {
    case Line::RD: connect = connect_RD.get(); break;
    case Line::LD: connect = connect_LD.get(); break;
    case Line::LU: connect = connect_LU.get(); break;
    case Line::RU: connect = connect_RU.get(); break;
    }

    const glm::vec2 pointer = MousePointerManager::MousePosition();
    const engine::Rect icon = Utility::DrawQuadTexture(centerButtonPoint.x, centerButtonPoint.y, dim,
                                                       isSelected ? textureActive : texture, 0.9f * alpha, 1.0f);
    // Uses the rectangle of the clamped icon, which can differ from the iconRect that Place
    // computed.
    mouseIn = icon.Contains(pointer);
    const engine::Rect line = Utility::DrawQuadTexture(connectPoint.x, connectPoint.y, 1.5f * dim, connect, alpha, 0.25f);
    if (line.Contains(pointer)) mouseIn = true;

    return mouseIn && MainScreen::allowInteraction && engine::Input::GetMouseButtonDown(0);
}

void RagDollGUI::DrawHandle(SelectedPart part, const engine::Node* anchor, const engine::TexturePtr& icon,
                            const engine::TexturePtr& iconActive, bool left, bool up, float alpha) {
    // Names the icon, the first thing DrawSlider draws.
    engine::GUI::SetNextControlName(HandleName(part));
    // Each handle is tested on its own, so where two overlap under the pointer the one drawn last
    // takes the press.
    if (DrawSlider(AnchorPoint(anchor), buttonDim, icon.get(), iconActive.get(), left, up, selected == part, alpha))
        selected = part;
}

void RagDollGUI::OnGUI() {
    engine::GUI::depth = 5;
    // Leaving here also skips the marking at the end, so hidden handles record nothing in
    // `modified`.
    if (showGUIFader.GetValue() == 0.0f) return;

    const float c = showGUIFader.GetCosValue();
    engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, c);
    buttonDim = 0.2f * engine::GUI::ScreenHeight();

    // The body handles give way to the belt while the camera shows it; a
    // faded-out handle still takes a press.
    const float bodyAlpha = CameraManager::alfaBelt * c;
    DrawHandle(Part::Hands, handPoint, handHT, handHT_Active, false, false, bodyAlpha);
    DrawHandle(Part::Head, backPoint, backHT, backHT_Active, true, false, bodyAlpha);
    DrawHandle(Part::Feet, feetPoint, feetHT, feetHT_Active, false, true, bodyAlpha);
    DrawHandle(Part::Belt, beltPoint, beltHT, beltHT_Active, true, true, c);

    // Comes after the handles, so a part pressed in this pass is recorded at once.
    modified[Index(selected)] = true;
}
