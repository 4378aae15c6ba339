#pragma once
// ---------------------------------------------------------------------------
// GameManager: the game scene's controller.
//
// It loads the overlay's images and texts, keeps the scenery outside the
// window moving, runs the crash sequence when CRASH is pressed, decides
// which body regions are injured, records the player's progress, writes
// the crash and results lines of the research log, and runs the try-again
// and scene-change sequences. On every GUI pass it draws the overlay: the
// lower panel with the main button (the named element "CRASH", also while it
// shows try again), the aircraft icon, the replay vignette and badge, and
// the injury list or the success window (named elements "ScenarioA",
// "ScenarioB", "NEXT"). Layout numbers: ResultsOverlay.
//
// The crash, with c = crashTime (2 s) from the press of CRASH:
//   c - 0.1  recording starts            c + 0.075 .. c + 0.155  five pelvis pushes
//   c        the impact and force pulse  c + 4  slow-motion replay (speed 0.05)
//   c + 8    marks of injured regions    c + 12 replay finishes in real time
//   c + 15   results fade in             c + 15.5  end (TIPS line, ad request)
// The steps are scheduled from the press, so waits never add up frame
// rounding: each step runs in the first frame at or after its time.
//
// Body regions, in every per-region array: 0 skull, 1 arms, 2 abdomen, 3 legs.
// ---------------------------------------------------------------------------
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/gui/GUISkin.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/Utility.h"

namespace engine {
class AudioClip;
class AudioSource;
class Node;
} // namespace engine
class DamageVisualizer;

class GameManager : public engine::Component {
public:
    // --- Shared scene state ---
    // Class-level: one copy for the whole run, untouched by scene loads. The
    // start sequence of every game scene sets firstGameVersion from the scene
    // name and clears inCrash; after a return to the menu both keep the
    // values of the last game scene.
    static inline bool firstGameVersion = true;   // scenario A: the head can rest against the seat in front
    static inline bool inCrash = false;           // from the CRASH press to the end of the crash sequence

    // The game scenes are "Altuvo_Male" and "Altuvo_Female" (scenario A) and
    // the same names with this suffix (scenario B).
    static constexpr std::string_view scenarioBSuffix = "_Alt";
    // Every scene name starts with "Altuvo", so the scenario is told by the
    // suffix, not by "Alt" anywhere in the name.
    static bool IsFirstGameVersionScene(std::string_view sceneName);

    // --- Regions ---------------------------------------------------------------
    enum class Region : int { Skull = 0, Arms = 1, Abdomen = 2, Legs = 3 };
    static constexpr int regionCount = 4;

    // --- Scene configuration (the code never assigns these) ---------------------
    engine::Node* hills = nullptr;            // landscape, with a rigid body
    engine::Node* sky = nullptr;              // sky, with a rigid body and the scrolling sky material
    engine::AnimationCurve crashCurve;        // landscape shake amplitude over 1 - timeCrack
    // Sound resources (scene fields "crash", "planeCruise", "SloMo_In",
    // "SloMo_Out", "slomoSound"), loaded at start.
    std::string crashPath = "Sounds/Plane_Crash";        // impact 8.14 s into the clip, tail from 15 s
    std::string planeCruisePath = "Sounds/Plane_Cruise";
    std::string SloMo_InPath = "Sounds/SloMo_In";
    std::string SloMo_OutPath = "Sounds/SloMo_Out";      // shorter than 3 s
    std::string slomoSoundPath = "Sounds/SloMo_Loop";
    std::vector<engine::Node*> frontSeatColliders;       // nodes with the colliders of the seat in front
    std::vector<engine::Node*> bloodLimbNodes;           // scene field "bloodLimbs": the four marks, region order
    std::string shader = "Unlit";                        // replacement shader kind of the replay
    float crashTime = 2.0f;                              // seconds from the CRASH press to the impact

    // --- Resolved at start -----------------------------------------------------------
    std::shared_ptr<engine::AudioClip> crash, planeCruise, SloMo_In, SloMo_Out, slomoSound;
    std::array<DamageVisualizer*, regionCount> bloodLimbs{};   // nullptr where the scene has no mark

    // --- State -------------------------------------------------------------------------
    std::array<bool, regionCount> damagesView{};   // injury per region, kept current on every GUI pass
    float damageNumber = 0.0f;                     // true entries of damagesView
    bool isCrashed = false;                        // results on screen; the main button shows try again
    bool inReplay = false;                         // the slow-motion replay runs
    std::int32_t buttonSel = 0;                    // 1 while a sequence started by the main button runs
    // The crash clock: 0 to 1 over 2 crashTime from the press; the impact at 0.5.
    Utility::Fader crashFader{0.0f, Utility::Fader::Directions::up, 4.0f};
    Utility::Fader showDamage{0.0f, Utility::Fader::Directions::up, 1.0f};   // results fade-in
    float timeCrack = 1.0f;                        // 1 before the impact, then falls at 0.5 a second
    glm::vec3 hillsPosition{0.0f};                 // landscape position at the impact
    float brakeEffect = 0.0f;                      // metres the landscape slid back since the impact
    std::int32_t scenarioActivated = 0;            // next scenario in the success window: 0 A, 1 B
    glm::vec2 skyTime{0.0f, 0.0f};                 // sky texture offset
    glm::vec2 mousePos{0.0f, 0.0f};                // pointer of the current GUI pass, GUI pixels
    engine::AudioSource* audioSource = nullptr;        // cabin hum, crash and replay stingers
    engine::AudioSource* audioSourceSlomo = nullptr;   // the replay loop
    engine::Node* bipPelvis = nullptr;             // "Bip001 Pelvis" of the pose model
    engine::Node* bipSpine = nullptr;              // "Bip001 Spine"
    engine::Node* bipSpine1 = nullptr;             // "Bip001 Spine1"
    std::array<std::string, regionCount> titles;   // region titles, current language and scenario
    std::array<std::string, regionCount> tips;     // region hints

    // --- Images and skin (loaded at start) ------------------------------------------------
    std::shared_ptr<engine::GUISkin> guiSkin;      // own copy of "MenuGUI/MenuGUI"; its styles are changed while drawing
    engine::TexturePtr blackRect, vignetting, replay, lowBackground;
    std::array<engine::TexturePtr, 2> buttonCrash;   // normal, pressed
    std::array<engine::TexturePtr, 2> buttonReset;   // try again: normal, pressed
    std::array<engine::TexturePtr, 2> plane;         // flying, broken
    std::array<engine::TexturePtr, regionCount> damagesSingle;   // X-ray icons
    std::array<engine::TexturePtr, 2> goodEnd;       // end pictures: male, female
    // [0]: A, A dimmed, A ticked; [1]: B, B dimmed.
    std::array<std::vector<engine::TexturePtr>, 2> scenarioButtons;
    engine::MaterialPtr skyMaterial;

    // --- Layout of the last GUI pass (GUI pixels) ---------------------------------------------
    float lowGuiSlider = 0.0f;   // panel slide: 0 in, 1 and more out
    float planeWidth = 0.0f;     // aircraft icon centre
    float planeHeight = 0.0f;
    float alphaNum = 0.0f;       // 0 with one injury, 1 with four
    float hSpace = 0.0f;         // distance between injury entries
    int j = 0;                   // injury entries drawn so far in this pass
    float screenPosX = 0.0f, screenPosY = 0.0f, screenDimX = 0.0f, screenDimY = 0.0f;   // success window
    float midWinPos = 0.0f;
    float ImgDim = 0.0f;
    float scenarioButtonDim = 0.0f, scenarioButtonH = 0.0f, scenarioButtonDist = 0.0f;

    // --- Rules (pure, for callers and tests) -----------------------------------------------------
    // Injuries from the posture flags and the belt: skull when the back is
    // wrong; arms unless hands and back are right; abdomen unless the belt
    // is worn right; legs when the feet are wrong.
    static std::array<bool, regionCount> Injuries(bool backRight, bool handsRight, bool feetRight, float beltAlpha);
    // levelSolved after a crash in sceneName with damageNumber injuries:
    // an uninjured run of scenario A raises 0 to 1, of scenario B raises 1 to 2.
    static int Progress(std::string_view sceneName, int levelSolved, float damageNumber);
    // The crash details from the shared pose values, flags and handle use,
    // "rawHead:..,rawHandsX:..,...,bundleVersion:14".
    static std::string CrashDetails();
    // A float as the log writes it: general format, at most 7 significant
    // digits, "." whatever the locale ("0.5", "1", "0.25").
    static std::string FormatFloat(float value);
    // The forward moves of pelvis, spine and upper spine and the pelvis turn
    // (degrees about the world left axis) of one push at belt position b.
    struct PelvisPush {
        float pelvis = 0.0f;   // metres along world forward
        float spine = 0.0f;
        float spine1 = 0.0f;
        float turn = 0.0f;     // degrees about (-1, 0, 0)
    };
    static PelvisPush PelvisCrashMotion(float alpha, float beltAlpha);

    // --- Operations ----------------------------------------------------------------------------
    engine::Sequence CrashAnimation();
    engine::Sequence ResetAnimation();
    engine::Sequence LoadLevelAnimation(std::string level);
    void RefreshDamageNumber();
    // One push of the pelvis (and, below the middle belt position, the spine).
    void ApplyPelvisCrashMotion(float alpha);
    // The injury flags of the current pose into damagesView.
    void UpdateInjuries();
    void DrawDamage(float posX, float posY, float dim, int i, bool male);
    void DrawSuccessNext(int version, bool male, float alpha);

    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    // Waits until the game clock reaches `at` (seconds), resuming in the
    // first frame at or after it.
    struct WaitUntilTime {
        double at;
        bool await_ready() const noexcept;
        void await_suspend(engine::Sequence::Handle h) const;
        void await_resume() const noexcept {}
    };
    engine::Sequence StartAnimation();
    // What the reset and the scene change both put back.
    void RestoreScene();
    void SetFrontSeatTriggers(bool trigger);
    void LoadImages();
    void LoadTexts();
    void SaveLog(int logType, const std::string& data);   // a ProfileManager::LogType; skipped without a profile
    void DrawOverlayPanel(float W, float H);
    bool ScenarioChoice(std::string_view name, glm::vec2 centre, bool chosen, const engine::Texture* on,
                        const engine::Texture* off, float alpha);
    bool shaderLogged = false;
    bool changingScene = false;   // a Next click has started the scene change
};
