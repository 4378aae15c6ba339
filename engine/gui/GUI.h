#pragma once
// ---------------------------------------------------------------------------
// GUI: the immediate-mode GUI. Game code calls these functions from OnGUI
// with rectangles in GUI pixels (origin top left, y down); nothing is kept
// between calls except the little state below, held in one context.
//
// ===== Passes =====
// Every frame runs exactly GUI::passesPerFrame = 3 passes, each calling
// Loop::CallOnGUI (so OnGUI runs 3 times a frame; game code that counts
// time per pass must divide by it):
//   1. Layout  (Event::current.type Layout): controls neither react nor draw.
//   2. Input   (MouseDown, MouseUp, MouseDrag, MouseMove, KeyDown or Ignore,
//      after what happened this frame): buttons report clicks and text
//      fields take typed text here, so each happens once a frame.
//   3. Repaint: controls draw; the draw commands, the hit rectangles and the
//      named elements of this pass are what DrawCommands(), HitRects() and
//      FindNamedRect() return until the next repaint.
// Input (engine/input) is the same in all three passes: code that tests
// Input directly sees a press in every pass of that frame.
// depth, color, skin and enabled are reset at the start of every pass.
//
// ===== Buttons =====
// Button returns true in the input pass of the frame in which button 0 goes
// up inside it, when it also went down inside it (in that frame or an
// earlier one) - the press-and-release click of desktop and touch GUIs. A
// press that began elsewhere and slides onto the button does not click, nor
// does a release outside. Controls are told apart by name (see Names) or
// else by their rectangle, so a press survives passes and frames as long as
// the button stays where it is. GUI depth decides drawing order only, not
// which control gets a press.
//
// ===== Names =====
// GUI::SetNextControlName(name) names the next control drawn (Label, Box,
// Button, DrawTexture..., TextField); its on-screen rectangle of the last
// repaint pass is then GUI::FindNamedRect(name), which scripted input uses
// to aim at "@name". Custom hit areas drawn with DrawTexture are named the
// same way. A name that no control follows is dropped at the end of the pass.
//
// ===== Textures =====
// A null or empty texture draws nothing, but its rectangle still counts for
// names and hit tests. Texture coordinates have v upwards (v = 0 is the
// bottom of the image). Textures must stay alive until the end of the frame.
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gui/DrawCommand.h"
#include "engine/gui/EventType.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/HitRect.h"
#include "engine/gui/Rect.h"
#include "engine/gui/ScaleMode.h"
#include "engine/render/Texture.h"

namespace engine {

class GUI {
public:
    GUI() = delete;

    // ===== Passes =============================================================
    static constexpr int passesPerFrame = 3;   // Layout, Input, Repaint
    // The three passes of a frame, each calling Loop::CallOnGUI.
    static void RunPasses();
    // One pass by hand (tests, tools): BeginPass, the OnGUI code, EndPass.
    static void BeginPass(EventType type);
    static void EndPass();
    // The event type of this frame's input pass, from Input.
    static EventType InputEventType();

    // ===== Drawing state (reset every pass) ==================================
    static inline int depth = 0;                             // greater depth is drawn first (behind)
    static inline glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};   // tint multiplied into everything drawn
    static inline GUISkin* skin = nullptr;                   // nullptr: GUISkin::Default()
    static inline bool enabled = true;                       // false: controls draw but do not react
    // While set, only controls drawn at this depth or in front of it
    // (depth <= modalDepth) react: a full-screen overlay keeps the presses
    // meant for it from reaching the screens it covers. Not reset per pass;
    // its owner clears it.
    static inline std::optional<int> modalDepth;
    static GUISkin& CurrentSkin() { return skin ? *skin : GUISkin::Default(); }

    static float ScreenWidth();    // GUI pixels
    static float ScreenHeight();   // GUI pixels

    // ===== Controls ===========================================================
    static void Label(const Rect& rect, std::string_view text);
    static void Label(const Rect& rect, std::string_view text, const GUIStyle& style);
    static void Box(const Rect& rect, std::string_view text);
    static void Box(const Rect& rect, std::string_view text, const GUIStyle& style);
    // A box at the top-left corner, sized to its text; the next one goes below.
    static void LayoutBox(std::string_view text);

    static bool Button(const Rect& rect, std::string_view text);
    static bool Button(const Rect& rect, std::string_view text, const GUIStyle& style);
    static bool Button(const Rect& rect, const Texture* image);
    static bool Button(const Rect& rect, const Texture* image, const GUIStyle& style);

    static void DrawTexture(const Rect& rect, const Texture* texture, ScaleMode scaleMode = ScaleMode::StretchToFill,
                            bool alphaBlend = true, float imageAspect = 0.0f);
    // texCoords (u, v, du, dv) of the image shown over rect; v upwards.
    static void DrawTextureWithTexCoords(const Rect& rect, const Texture* texture, const Rect& texCoords,
                                         bool alphaBlend = true);

    // A one-line text field. A press inside gives it the keyboard focus, a
    // press elsewhere takes it away; while focused, text typed this frame
    // (Input::inputString) is appended up to maxLength characters (< 0: no
    // limit) and Backspace removes the last character. Returns the text.
    static std::string TextField(const Rect& rect, std::string_view text, int maxLength = -1);
    static std::string TextField(const Rect& rect, std::string_view text, int maxLength, const GUIStyle& style);
    static bool HasKeyboardFocus();   // a text field had the focus in the last pass

    // A window onto viewRect: controls between Begin and End use viewRect's
    // coordinates, shown inside position and clipped to it. The scroll
    // position is clamped to [0, viewRect size - position size] (0 when the
    // content fits) and returned. No scroll bars are drawn.
    static glm::vec2 BeginScrollView(const Rect& position, glm::vec2 scrollPosition, const Rect& viewRect);
    static void EndScrollView();

    // ===== Names ==============================================================
    static void SetNextControlName(std::string_view name);
    // The named element's screen rectangle in the last repaint pass.
    static std::optional<Rect> FindNamedRect(std::string_view name);
    // Buttons, text fields and named elements of the last repaint pass, in
    // drawing-call order.
    static const std::vector<HitRect>& HitRects();

    // ===== Results ============================================================
    // Draw commands of the last repaint pass, greater depth first.
    static const std::vector<DrawCommand>& DrawCommands();

    // Back to the start-up state (tests).
    static void Reset();
};

} // namespace engine
