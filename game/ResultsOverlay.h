#pragma once
// ---------------------------------------------------------------------------
// ResultsOverlay: the layout of the game scene's overlay that GameManager
// draws on every GUI pass: the lower panel with the main button, the
// aircraft icon, the replay badge, the injury entries and the success
// window with the scenario choice and Next.
//
// Every size and position is a fraction of the screen height H (a few of
// the width W), so the overlay scales with the device. These functions only
// compute; GameManager draws with them, and the numbers can be checked
// without a GUI pass. Rectangles are GUI pixels (x, y, width, height),
// origin top left, y down.
// ---------------------------------------------------------------------------
#include <string>

#include <glm/glm.hpp>

#include "engine/gui/Rect.h"

class ResultsOverlay {
public:
    ResultsOverlay() = delete;

    // --- Lower panel, main button, aircraft icon -----------------------------------
    // 0 shows the panel, 1 (and beyond) pushes it out to the right. While
    // posing and crashing it follows the crash clock; after a crash with
    // injuries it slides back in with the results.
    static float PanelSlide(bool isCrashed, float damageNumber, float crashFaderCos, float showDamageCos);
    // s: the slide clamped to [0, 1].
    static engine::Rect PanelRect(float W, float H, float s);
    static glm::vec2 ButtonCentre(float W, float H, float s);
    static float ButtonSize(float H) { return 0.28f * H; }
    static engine::Rect ButtonRect(float W, float H, float s);
    // k: the descent, clamp(2 x eased crash clock, 0, 1).
    static glm::vec2 PlaneCentre(float W, float H, float k);
    static float PlaneSize(float H) { return 0.246f * H; }
    static constexpr float buttonAlpha = 0.88f;   // main button and aircraft icon

    // --- Replay badge ---------------------------------------------------------------
    static glm::vec2 ReplayCentre(float H) { return {0.16f * H, 0.06f * H}; }
    static float ReplayWidth(float H) { return 0.25f * H; }
    static constexpr float replayRatio = 0.25f;   // height / width
    static constexpr float replayAlpha = 0.5f;

    // --- Injury list ------------------------------------------------------------------
    // 0 with one injury, 1 with four.
    static float AlphaNum(float damageNumber);
    // Where the j-th listed injury goes (j from 0, in region order) while the
    // results fade in with eased value c: it slides in from the left edge;
    // more injuries make the entries smaller and closer.
    struct Entry {
        float posX = 0.0f;
        float posY = 0.0f;
        float dim = 0.0f;   // scale of the entry, pixels
    };
    static Entry InjuryEntry(float H, float damageNumber, int j, float c);

    // The parts of one injury entry at reference point (posX, posY) and scale d.
    struct DamageRects {
        engine::Rect panel;       // skin box, no text
        engine::Rect title;
        engine::Rect underline;   // black bar under the title
        engine::Rect hint;
        engine::Rect icon;        // X-ray image of the region
        int titleFontSize = 0;    // pixels, truncated
        int hintFontSize = 0;
    };
    static DamageRects Damage(float posX, float posY, float d);

    // --- Success window -------------------------------------------------------------------
    // version: levelSolved - 1 (>= 1 once both scenarios were passed).
    struct SuccessRects {
        engine::Rect window;        // the skin's window style, empty label
        engine::Rect picture;       // end picture, above the window's top edge
        engine::Rect firstText;     // congratulations
        engine::Rect secondText;    // "Select" or "TryNext"
        glm::vec2 scenarioA{0.0f};  // image centres
        glm::vec2 scenarioB{0.0f};
        float scenarioDim = 0.0f;   // side of an image not chosen
        engine::Rect next;          // the Next button
        int windowFontSize = 0;     // pixels
        int textFontSize = 0;
        int scenarioFontSize = 0;
        int nextFontSize = 0;
    };
    static SuccessRects Success(float H, int version);
    // A scenario image, square, centred; chosen ones are 1.1 times larger.
    static engine::Rect ScenarioRect(glm::vec2 centre, float side);
    static constexpr glm::vec4 successTextColor{0.9254902f, 0.7647059f, 0.02745098f, 1.0f};

    // --- Next -------------------------------------------------------------------------------
    // The scene Next loads: with only scenario A passed (version 0) the
    // second scenario; otherwise the chosen one (scenarioActivated 0 A,
    // else B); of the player's avatar (gender 1 male, anything else female).
    static std::string NextScene(int version, int scenarioActivated, int gender);

    // Font sizes are whole pixels: the product truncated towards zero.
    static int FontSize(float pixels) { return static_cast<int>(pixels); }
};
