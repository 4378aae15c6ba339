#pragma once
// ---------------------------------------------------------------------------
// MainScreen: the menu object. It survives every scene load and, on every
// GUI pass, draws the current menu screen over whatever scene is loaded: the
// welcome screen, the one-time notice, the information page, the terms
// window, the profile questionnaire, the scenario selection and, once a game
// scene is loaded, that scenario's presentation screen and the help
// messages. It also draws the wait cover that hides every scene change,
// picks and loads the game scene that fits the avatar and the progress,
// listens to the back key and writes the menu's research log lines.
//
// Layout: every rectangle and font size is a fraction of the screen height
// h (a few positions of the width w), recomputed on every pass, so the
// screens follow the window's shape. Rectangles are GUI pixels (x, y,
// width, height), origin top left, y down.
//
// Pressable elements carry the names scripted runs aim at: NEXT, CLOSE,
// Info, Terms, Page, Feedback, Male, Female, Flights, ScenarioA, ScenarioB.
// ---------------------------------------------------------------------------
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Rect.h"
#include "engine/render/Texture.h"
#include "game/Utility.h"
#include "menu/FullScreenButton.h"
#include "profile/ProfileManager.h"

namespace engine {
class AudioSource;
class TouchScreenKeyboard;
} // namespace engine

class MainScreen : public engine::Component {
public:
    enum class MenuState : int { Profile = 0, Presentation = 1, Select = 2, First = 3, Info = 4 };

    // --- Shared scene state ---
    // Class-level, untouched by scene loads. The menu object advances timer
    // and inOut every frame; until it exists the cover stays as it is.
    static inline float timer = -0.05f;   // clock of the clouds drifting on the wait cover
    // The wait cover: 1 covers the whole screen, 0 is hidden. At start it
    // covers everything and is idle.
    static inline Utility::Fader inOut{1.0f, Utility::Fader::Directions::up, 1.0f};
    static inline bool allowInteraction = false;   // the player may pose the passenger and press the game's buttons
    static inline MenuState menuState = MenuState::Profile;   // stays Presentation while a game scene is loaded
    static inline MainScreen* instance = nullptr;             // the live menu object
    static inline bool presScreenShowed = false;              // scenario A's presentation screen was dismissed
    static inline bool presScreenSecondShowed = false;        // scenario B's presentation screen was dismissed
    static inline bool showTerms = false;                     // the terms window is open

    // Both replace inOut with a fresh, running fader (a caller holding the old
    // one sees it stop changing), so the cover always jumps to its far end
    // first: Show from hidden to covering over 1 s, Hide from covering to hidden.
    static void Show();
    static void Hide();
    // Opacity the cover is drawn with: inOut eased in and out.
    static float CoverOpacity() { return inOut.GetCosValue(); }
    // Hidden and not fading: what the back key and the terms button wait for.
    static bool CoverIsAway() { return !inOut.IsFading() && inOut.GetValue() == 0.0f; }

    // --- Custom styles of the menu skin, by index ---
    static constexpr int termsButtonStyle = 1;
    static constexpr int termsTextStyle = 4;
    static constexpr int pageButtonStyle = 5;
    static constexpr int feedbackButtonStyle = 6;
    static constexpr int infoButtonStyle = 7;

    // --- Rules the screens follow (pure, so they can be checked alone) ---
    // The game scene for the stored progress, the scenario picked on the
    // selection screen (0 first, 1 second) and the avatar (1 male, anything
    // else female). Progress of 2 or more lets the pick decide; progress
    // below 0 (a damaged store) counts as none.
    static std::string GameSceneName(int levelSolved, int scenarioActivated, int genderActivated);
    // A flights entry as a decimal integer: blanks around it and one leading
    // sign allowed; nullopt for empty text, other characters or a number
    // beyond the 32-bit range.
    static std::optional<std::int32_t> ParseFlight(std::string_view text);
    static constexpr std::int32_t maxFlights = 730;   // one flight a day for two years
    // The questionnaire's check of the entry box, made on every pass: flight
    // becomes the number, or -1 when the text is not one or lies outside
    // 0..maxFlights, and then the box is emptied.
    static void ValidateFlight(std::string& flightInsert, std::int32_t& flight);
    // The terms text after a drag: a finger moving up (axisY < 0) scrolls the
    // text up, by a third of the frame's movement per pass (one to one over
    // the frame's three passes), never above the top nor past the point
    // where the end meets the bottom of the visible area.
    static float ScrollTerms(float scrollY, float axisY, float contentHeight, float visibleHeight);
    // Scale of the help box from the screen shape (0 at 4:3, 1 at 3:2 or wider).
    static float HelpScale(float ratio);
    // Opacity of the second presentation's NEXT after `seconds` counted on
    // that screen; a player who has passed both scenarios sees it at once.
    static float SecondNextOpacity(float seconds, int levelSolved);
    static bool SecondNextShown(float seconds, int levelSolved);
    static constexpr float secondNextDelay = 7.0f;   // counted seconds before the second presentation's NEXT shows
    // Sum of absolute differences of the five pose values (back, hands x,
    // hands y, belt, feet).
    static float PoseChange(const std::array<float, 5>& from, const std::array<float, 5>& to);
    static std::array<float, 5> CurrentPose();
    static constexpr float poseChangeForSecondHelp = 0.1f;   // pose change that brings the second help message

    // --- Instance state: the help box and the presentation screens ---
    Utility::Fader helpMessageFader{1.0f, Utility::Fader::Directions::up, 1.0f};   // value 1, idle
    std::array<float, 5> iconAlpha{};   // the pose recorded when the game scene was loaded
    bool differenceSetted = false;      // iconAlpha holds a recorded pose
    bool showFirst = false;             // the first help message gave way to the second
    bool hided = false;                 // a crash took the help away for this visit
    int helpMessages = 0;               // 0 none yet, 1 first, 2 second, 3 no more help this visit
    // Seconds counted on the second presentation, once per GUI pass (three a
    // frame), so it runs ahead of the clock.
    float presentationSecondTime = 0.0f;

    // --- Instance state: images, skin and sound ---
    engine::TexturePtr background;   // radial grey gradient behind every screen
    engine::TexturePtr bar;          // yellow bars at the top and bottom of the menu frame
    engine::TexturePtr blackBack;    // black, drawn at 0.3 over a game scene
    engine::TexturePtr logo, cloud, planeSmoke, manButton, manButton_Off, womanButton, womanButton_Off, terms_EN,
        terms, seatB;
    std::shared_ptr<engine::GUISkin> guiSkin;
    // [0]: ScenarioA, ScenarioA_Off, ScenarioA_Ch; [1]: ScenarioB, ScenarioB_Off.
    std::array<std::vector<engine::TexturePtr>, 2> scenarioButtons;
    engine::AudioSource* audioSource = nullptr;   // plays the help chime

    // --- Instance state: the questionnaire ---
    std::shared_ptr<engine::TouchScreenKeyboard> keyBoard;   // the on-screen keyboard opened for the flights entry
    bool enteringAge = false;
    bool enteringFlight = false;   // the keyboard's text belongs to the flights entry
    std::string ageInsert;
    std::int32_t age = -1;         // never asked, so always -1
    std::string flightInsert;      // the text of the flights entry box
    std::int32_t flight = 0;       // parsed from flightInsert on the last pass; -1 when not a valid entry
    int genderActivated = 0;       // avatar chosen on screen: 0 none, 1 male, 2 female
    bool profilePressed = false;   // NEXT on the questionnaire was pressed

    // --- Instance state: the menu flow ---
    bool isKilled = false;         // the app is quitting
    bool allowEscPress = true;     // the back key is listened to
    bool firstPressed = false;     // NEXT on the welcome screen was pressed
    std::int32_t scenarioActivated = 0;   // picked on the selection screen: 0 first, 1 second
    bool startLoading = false;     // NEXT on the selection screen was pressed
    bool showNewMessage = false;   // the one-time notice is due
    glm::vec2 scrollPosition{0.0f, 0.0f};   // scroll offset of the terms text, GUI pixels
    float maxWidth = 0.0f;         // largest measured width of the terms text, GUI pixels
    float maxHeight = 0.0f;        // largest measured height of the terms text, GUI pixels
    bool startedUp = false;        // the start-up sequence has uncovered the menu
    bool turnPaused = false;       // the window is too narrow: the game waits behind the turn screen
    float pausedTimeScale = 1.0f;  // the game's time scale before that pause
    float volume = 1.0f;           // sound volume 0..1, kept in the preferences
    bool muted = false;            // M, or the information screen's control
    FullScreenButton fullScreenButton;   // the browser's full-screen control

    // --- Operations ---
    // Starts the profile upload on this object, so it goes on while a game
    // scene loads.
    void SaveProfileAuto();
    void CloseTerms();
    void SetDifference();

    // Timed step sequences run on this object.
    engine::Sequence StartUp();
    engine::Sequence LoadGameScene();
    engine::Sequence ReloadStartAnimation(bool hideScreen);
    engine::Sequence ShowHelpMessage(float delay, bool hideAll);
    engine::Sequence Quit();
    // Starts ShowHelpMessage and keeps its id, so a return to the welcome
    // screen can end the help still pending from the visit before.
    void StartHelpMessage(float delay, bool hideAll);
    void StopHelpMessages();

    // --- Screens ---
    void First();
    void NewMessage();
    void Info();
    void ProfileScreen();
    void SelectScreen();
    void PresentationScreen();
    void PresentationSecondScreen();
    void TermsConditions();
    void HelpMessages();
    void WaitScreen();
    // A portrait (or nearly square) window: the game pauses behind a screen
    // asking to turn the device or widen the window.
    void TurnScreen();

    // --- Lifecycle ---
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    void LoadImages();
    void LogEvent(ProfileManager::LogType logType) const;   // with empty data, as every menu line
    void BackKey();
    void HelpTriggers();
    void KeyboardCompletion();
    void ResetVisit();
    void TurnPause();
    // Desktop conventions.
    static bool InInputPass();
    // Enter or Space went down: the screen's main button counts as pressed.
    bool MainKeyPressed() const;
    void ScrollIndicator(const engine::Rect& track, float scrollY, float contentHeight) const;
    // Ctrl+V, or a middle click on the box, adds the digits of the pasted text.
    void PasteFlights(const engine::Rect& entry);
    bool linkBoxOpen() const { return !ProfileManager::linkNotOpened.empty(); }
    void LinkBox();
    void VolumeControls();
    void BriefingButton();
    void LoadVolume();
    void SaveVolume() const;
    void ApplyVolume() const;

    // Drawing conventions shared by the screens.
    void MenuFrame() const;
    void YellowLabels() const;
    void DimmedWindow(float a, float b) const;
    bool StandardButton(float top, std::string_view textKey) const;
    // An image drawn centred with Utility::DrawQuadTexture under a name; the
    // rectangle counts for the name and the hit test even without an image.
    static engine::Rect NamedImage(std::string_view name, float x, float y, float dimension,
                                   const engine::Texture* texture, float alpha, float ratio);
    // The primary button went down this frame over rect.
    static bool Tapped(const engine::Rect& rect);

public:
    // Text broken into lines no wider than `width` (padding included) in
    // `style`, at blanks; a word longer than a line stands alone. A sentence
    // that takes two or three lines gets lines of about equal length. The
    // text's own line breaks are kept ("\r\n" as one).
    static std::string BreakLines(std::string_view text, const engine::GUIStyle& style, float width);
    // A label whose lines are broken by BreakLines and then drawn without
    // the style's own wrapping, so each line sits where the alignment puts it
    // even in texts with several paragraphs.
    static void WrappedLabel(const engine::Rect& rect, std::string_view text, const engine::GUIStyle& style);
    // The font size WrappedLabel draws with: the style's, or the largest
    // smaller one at which the text fits inside rect.
    static int FittedFontSize(const engine::Rect& rect, std::string_view text, const engine::GUIStyle& style);
    // Height of the text as WrappedLabel lays it out at `width`.
    static float WrappedHeight(std::string_view text, const engine::GUIStyle& style, float width);

private:

    std::string firstSceneName;                  // the scene the menu was created in
    std::vector<engine::SequenceId> helpSequences;   // ShowHelpMessage runs of this visit
};
