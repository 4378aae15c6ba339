/*
 * Runs the menu around the game as one object that outlives scene changes: it draws the welcome,
 * questionnaire, selection, information and presentation screens in immediate mode and loads the
 * game scenes under a fading cover. Update advances the clocks and faders and reads keys, while
 * OnGUI draws the screen that menuState names. Buttons and keys change flags or start sequences,
 * and those sequences move menuState on once their waits are over. Awake must claim the instance
 * before Start launches StartUp, and no screen is drawn until StartUp sets startedUp. ResetVisit
 * returns the choices, press guards and help state to their beginnings whenever the player comes
 * back to the welcome screen.
 */
#include "menu/MainScreen.h"
#include "menu/Narrator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/input/Clipboard.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/BeltManager.h"
#include "game/GameManager.h"
#include "game/RagdollManager.h"
#include "menu/LanguageManager.h"
#include "menu/MousePointerManager.h"
#include "menu/ScreenShape.h"
#include "game/TextFit.h"
#include "menu/SoundManager.h"

using engine::GUI;
using engine::Rect;
using Directions = Utility::Fader::Directions;
using LogType = ProfileManager::LogType;

namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kBarHeight = 0.027f;       // of h, each of the two yellow bars
constexpr int kMenuDepth = 4;              // game overlays with a smaller depth draw over the menu
constexpr int kTurnDepth = -1000;          // the turn-your-device screen lies over everything
// Loaded in place of the first scene and on each return to the welcome screen, so no game scene
// keeps running behind the menu.
constexpr const char* kEmptyScene = "Empty";
// Reads as 0 while nothing is stored; StartUp writes 1, after which the notice is not offered
// again.
constexpr const char* kNoticeKey = "NewMessageReaded";
constexpr const char* kVolumeKey = "SoundVolume";   // 0..1
constexpr const char* kMutedKey = "SoundMuted";     // 1 muted

glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// The cast cuts the fraction off: 0.054 on a screen 720 high gives 38.88, so size 38.
int Font(float fractionOfHeight) { return static_cast<int>(fractionOfHeight * GUI::ScreenHeight()); }

// A substring test, so it accepts both names GameSceneName builds, with or without the scenario
// suffix. A scene that carries this word in its name is treated as a game scene by the back key
// and by start-up.
bool IsGameScene(const std::string& sceneName) { return sceneName.find("Altuvo") != std::string::npos; }

// The scenes the menu runs: its own and the game's. Other scenes (the
// toolkit's) lay themselves out and handle the back key themselves.
bool IsMenuScene(const std::string& sceneName) {
    return sceneName == "Empty" || sceneName == "Start" || IsGameScene(sceneName);
}

// The safety briefing runs its own retained interface: the menu draws
// nothing over it but the turn-your-device screen, and leaves its keys alone.
constexpr const char* kBriefingScene = "Briefing";
bool IsBriefingScene(const std::string& sceneName) { return sceneName == kBriefingScene; }
bool NeedsLandscape(const std::string& sceneName) { return IsMenuScene(sceneName) || IsBriefingScene(sceneName); }

// The same picture in all three states keeps an image button from changing its look under the
// pointer or while it is held.
void SetBackground(engine::GUIStyle& style, const engine::TexturePtr& texture) {
    style.normal.background = texture;
    style.hover.background = texture;
    style.active.background = texture;
}

// A missing image yields a null pointer and a warning, and start-up goes on. Code that draws these
// pictures must therefore accept null, as At and NamedImage do.
engine::TexturePtr LoadTexture(const char* resourcePath) {
    engine::TexturePtr texture = engine::Texture::Load(resourcePath);
    if (texture) texture->wrap = engine::Texture::Wrap::Clamp;   // never tiled: no edge bleeding from the far side
    if (!texture) engine::Log::Warning(std::string("MainScreen: image \"") + resourcePath + "\" is missing; nothing is drawn for it");
    return texture;
}

// An index past the end gives null instead of reading outside the vector; the two scenario entries
// hold different numbers of images.
const engine::Texture* At(const std::vector<engine::TexturePtr>& images, std::size_t i) {
    return i < images.size() ? images[i].get() : nullptr;
}

std::string Text(const char* key) { return LanguageManager::GetStringItem(key); }

} // namespace

// --- Wait cover ---------------------------------------------------------------

void MainScreen::Show() {
    // The clouds' clock starts a little below zero, which places them about 5% of the width to the
    // right of their listed spots. Update adds 0.02 a second, so they pass those spots after 2.5
    // seconds.
    timer = -0.05f;
    // A new fader replaces the old one, so a fade still under way is dropped and the cover rises
    // from 0.
    inOut = Utility::Fader(0.0f, Directions::up, 1.0f);
    inOut.StartFading();
}

void MainScreen::Hide() {
    // Starts from a full cover whatever the present value is. Calling this without a cover up
    // would make one appear, which is why ReloadStartAnimation skips it when it has not called
    // Show.
    inOut = Utility::Fader(1.0f, Directions::down, 1.0f);
    inOut.StartFading();
}

// --- Rules ----------------------------------------------------------------------

std::string MainScreen::GameSceneName(int levelSolved, int scenarioActivated, int genderActivated) {
    // Players with fewer than two levels solved get the next scenario in turn, and from two on
    // their own choice counts. With levelSolved 1 the level is 1 and the suffix is added; with
    // levelSolved 2 and scenario 0 it is not. A negative count is treated as 0.
    const int level = levelSolved >= 2 ? scenarioActivated : std::max(levelSolved, 0);
    // Gender 1 selects the male scene and every other value the female one, so genderActivated has
    // to be set before a load starts.
    std::string name = genderActivated == 1 ? "Altuvo_Male" : "Altuvo_Female";
    if (level != 0) name += GameManager::scenarioBSuffix;
    return name;
}

// Accepts one whole number with blanks around it and at most one sign, and gives nothing for
// anything else. " +12 " yields 12, while "", "-" and "1 2" yield nullopt. Negative numbers do
// parse; ValidateFlight is what turns them away.
std::optional<std::int32_t> MainScreen::ParseFlight(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    // A character that is not blank exists here, so the second search finds one too. For " 42 "
    // first is 1 and the last is 2, giving a length of 2.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take a second sign or skip nothing else, but it must
    // see digits only: "1 2" and "12a" are not numbers.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // Read into 64 bits so that a number too large for the result can still be compared with the
    // limit; one too large even for 64 bits makes from_chars report an error.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The negative side of a 32-bit integer reaches one further: 2147483648 is allowed after a
    // minus sign, 2147483647 without it.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (magnitude > limit) return std::nullopt;
    // Negated in 64 bits, because 2147483648 has no positive counterpart in 32 bits; the narrowing
    // that follows is then exact.
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

// Keeps the text and the number in step: afterwards either flight lies in 0..maxFlights, both ends
// included, or it is -1 and the text is empty. One stray letter therefore clears the whole entry,
// since "12a" does not parse.
void MainScreen::ValidateFlight(std::string& flightInsert, std::int32_t& flight) {
    const std::optional<std::int32_t> parsed = ParseFlight(flightInsert);
    flight = parsed.value_or(-1);
    // An entry out of range counts as no entry in the very pass that finds
    // it: leaving the number in `flight` until the next pass would let NEXT
    // store it.
    if (flight < 0 || flight > maxFlights) {
        flight = -1;
        flightInsert.clear();
    }
}

// Returns the new scroll offset, held between 0 and the part of the text that does not fit. With
// content 900, window 600, offset 100, a pointer movement of -30 and three passes a frame, one
// pass gives 110; the limit is 300.
float MainScreen::ScrollTerms(float scrollY, float axisY, float contentHeight, float visibleHeight) {
    // A text shorter than the window does not scroll at all.
    const float bottom = std::max(0.0f, contentHeight - visibleHeight);
    // The drag is applied on each of a frame's passes: a third each, so the
    // text moves exactly as far as the pointer.
    return std::clamp(scrollY - axisY / static_cast<float>(GUI::passesPerFrame), 0.0f, bottom);
}

// Grows evenly from 1.2 at ratio 0 to 1.46 at ratio 1 and stays there; 0.5 gives 1.33. The test is
// written as a negated comparison because a value that is not a number fails every comparison.
float MainScreen::HelpScale(float ratio) {
    if (!(ratio >= 0.0f)) return 1.2f;   // negative, or not a number
    return 1.2f + 0.26f * std::min(ratio, 1.0f);
}

// Opacity is 0 up to secondNextDelay, then climbs to 1 over the following second, so half a second
// past the delay gives 0.5. Players with more than one level solved get the full value at once.
float MainScreen::SecondNextOpacity(float seconds, int levelSolved) {
    if (levelSolved > 1) return 1.0f;
    if (seconds < secondNextDelay) return 0.0f;
    return std::min(seconds, secondNextDelay + 1.0f) - secondNextDelay;
}

// Says whether the button exists at all, apart from how visible it is. The strict comparison
// matches SecondNextOpacity, which is still 0 at exactly the delay, so a button nobody can see
// takes no press.
bool MainScreen::SecondNextShown(float seconds, int levelSolved) {
    return seconds > secondNextDelay || levelSolved > 1;
}

// Absolute differences are added so that movements in opposite directions do not cancel: one value
// up by 0.2 and another down by 0.2 count as 0.4.
float MainScreen::PoseChange(const std::array<float, 5>& from, const std::array<float, 5>& to) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < from.size(); ++i) sum += std::abs(from[i] - to[i]);
    return sum;
}

// PoseChange compares entry by entry, so the order here must be the same for both snapshots.
// SetDifference and HelpTriggers both take theirs from this method, which keeps it so.
std::array<float, 5> MainScreen::CurrentPose() {
    return {RagdollManager::backAlpha, RagdollManager::handsAlpha.x, RagdollManager::handsAlpha.y, BeltManager::alpha,
            RagdollManager::feetAlpha};
}

// --- Lifecycle ------------------------------------------------------------------

void MainScreen::Awake() {
    // Exactly one menu may own the flow. A second copy disables itself before it adds an audio
    // source or marks its node to survive scene changes.
    if (instance != nullptr && instance != this) {
        // The first scene loaded a second time: one menu draws and owns the flow.
        engine::Log::Warning("MainScreen: a menu object already exists; this copy stays inactive");
        enabled = false;
        return;
    }
    audioSource = node->AddComponent<engine::AudioSource>();
    audioSource->playOnAwake = false;
    Narrator::AttachTo(*node);
    // Kept for Start, which compares it with the active scene to learn whether the first scene has
    // been replaced already.
    if (const engine::Scene* scene = node->GetScene()) firstSceneName = scene->name;
    node->DontDestroyOnLoad();
    // Set last, once the object is fully prepared; Start and OnDestroy use it to tell the owner
    // from a copy.
    instance = this;
}

void MainScreen::Start() {
    // A copy turned away by Awake must not load a scene or run a second start-up.
    if (instance != this) return;
    // The first scene gives way to "Empty" at the end of this first frame, so
    // every object of the first scene has had its own first frame. A run
    // that already replaced the first scene (a development start straight
    // into a game scene) keeps the scene it chose.
    if (engine::SceneManager::ActiveName() == firstSceneName) engine::SceneManager::LoadScene(kEmptyScene);
    // Applied before the start-up sequence begins, so the first sounds already play at the stored
    // level.
    LoadVolume();
    StartSequence(StartUp());
}

void MainScreen::OnDestroy() {
    // A copy being destroyed leaves the pointer to the real menu alone.
    if (instance == this) instance = nullptr;
}

void MainScreen::Update() {
    // Comes first because it discards input while the window is too narrow; run later, the key
    // checks below would still act on presses made behind the notice.
    TurnPause();
    // While a text field has the focus, M is a typed letter and must not switch the sound.
    if (engine::Input::GetKeyDown(engine::Key::M) && !engine::GUI::HasKeyboardFocus()) {
        muted = !muted;
        ApplyVolume();
        SaveVolume();
    }
    const float dt = engine::Time::deltaTime;
    // Drives the cloud drift of WaitScreen; Show and StartUp set it back to -0.05.
    timer += 0.02f * dt;
    inOut.Update(dt);
    helpMessageFader.Update(dt);
    BackKey();
    HelpTriggers();
    KeyboardCompletion();
}

void MainScreen::OnGUI() {
    // The skin's styles are shared by all screens, which write sizes, colours and alignment into
    // them as they draw. A screen must set what it relies on instead of trusting what the previous
    // one left.
    GUI::skin = guiSkin.get();
    // The size is tested here as well as in TurnPause, so the notice also appears in a pass that
    // runs before Update has noticed the new shape.
    if (turnPaused ||
        (NeedsLandscape(engine::SceneManager::ActiveName()) && ScreenShape::NeedsTurn(GUI::ScreenWidth(), GUI::ScreenHeight()))) {
        TurnScreen();
        fullScreenButton.OnGUI(true, startedUp);
        GUI::color = kWhite;
        return;
    }
    if (IsBriefingScene(engine::SceneManager::ActiveName())) return;
    GUI::depth = kMenuDepth;
    // Under the start-up cover there is nothing to see; not drawing the
    // screens then also keeps a development start's game scene free of them.
    if (startedUp) {
        // Each screen draws itself and handles its own buttons in the same call, so a press may
        // change menuState here; the new screen then appears from the next pass.
        switch (menuState) {
        case MenuState::Profile: ProfileScreen(); break;
        case MenuState::Presentation:
            if (GameManager::firstGameVersion) PresentationScreen();
            else PresentationSecondScreen();
            break;
        case MenuState::Select: SelectScreen(); break;
        case MenuState::First:
            if (showNewMessage) NewMessage();
            else First();
            break;
        case MenuState::Info: Info(); break;
        }
    }
    // Later calls paint over earlier ones: the cover hides the screen and its help message, the
    // terms window lies above both, and the full-screen button comes last.
    HelpMessages();
    WaitScreen();
    if (showTerms) TermsConditions();
    fullScreenButton.OnGUI(false, startedUp);
    GUI::color = kWhite;
}

// --- Window shape -------------------------------------------------------------------

void MainScreen::TurnPause() {
    // True only for scenes that need landscape; other scenes are left running in a narrow window.
    const bool narrow = NeedsLandscape(engine::SceneManager::ActiveName()) &&
                        ScreenShape::NeedsTurn(static_cast<float>(engine::Input::screenWidth),
                                               static_cast<float>(engine::Input::screenHeight));
    // Acts on the change of state, not on the state. Saving the time scale again while paused
    // would store the 0 set below, and game time would stay frozen after the turn.
    if (narrow && !turnPaused) {
        // Game time stands still: the crash, the replay, the cover and every
        // timed sequence go on from the same instant once it is landscape.
        pausedTimeScale = engine::Time::timeScale;
        engine::Time::timeScale = 0.0f;
        turnPaused = true;
        engine::Log::Info("MainScreen: the window is narrower than landscape; the game waits until it is turned");
    } else if (!narrow && turnPaused) {
        // Puts back the scale found at the pause, so a scene that was running in slow motion goes
        // on in slow motion.
        engine::Time::timeScale = pausedTimeScale;
        turnPaused = false;
    }
    // Nothing behind the notice may be pressed or dragged.
    if (turnPaused) engine::Input::Discard();
}

void MainScreen::TurnScreen() {
    // Replaces all other menu drawing while the window is too narrow. It uses the menu's own
    // background, so nothing of the scene shows behind it.
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    GUI::depth = kTurnDepth;
    GUI::color = kWhite;
    YellowLabels();
    MenuFrame();
    // Measured on the short side, so it reads the same on a phone held
    // upright and on a tall desktop window.
    const float u = std::min(w, h);
    Utility::DrawQuadTexture(0.5f * w, 0.18f * h, 0.6f * u, logo.get(), 1.0f, 0.5f);

    // A phone upright, an arrow, the same phone on its side.
    const float cy = 0.42f * h;
    // Draws a hollow rectangle of four bars, centred on cx and cy, with the bars inside the given
    // size. With u at 400 the bars are 7.2 thick, the upright phone is 64 by 120 and the one on
    // its side 120 by 64.
    auto outline = [&](float cx, float width, float height) {
        const float t = 0.018f * u;
        const float x = cx - width * 0.5f, y = cy - height * 0.5f;
        GUI::DrawTexture(Rect{x, y, width, t}, bar.get());
        GUI::DrawTexture(Rect{x, y + height - t, width, t}, bar.get());
        GUI::DrawTexture(Rect{x, y, t, height}, bar.get());
        GUI::DrawTexture(Rect{x + width - t, y, t, height}, bar.get());
    };
    outline(0.5f * w - 0.25f * u, 0.16f * u, 0.3f * u);
    outline(0.5f * w + 0.25f * u, 0.3f * u, 0.16f * u);
    // The arrow is three bars side by side, each shorter than the one before: 0.035, 0.023 and
    // 0.012 of u. Centring each on cy makes them taper to the right.
    for (int i = 0; i < 3; ++i) {
        const float s = 0.035f * u * static_cast<float>(3 - i) / 3.0f;
        GUI::DrawTexture(Rect{0.5f * w - 0.06f * u + 0.05f * u * static_cast<float>(i), cy - s * 0.5f, 0.03f * u, s},
                         bar.get());
    }

    skin.label.alignment = engine::TextAnchor::UpperCenter;
    skin.label.fontSize = static_cast<int>(0.075f * u);
    GUI::SetNextControlName("TurnDevice");
    WrappedLabel(Rect{0.05f * w, 0.6f * h, 0.9f * w, 0.2f * h}, Text("Turn_Device"), skin.label);
    // The line about the pause is added in game scenes, where there is a running game to be held.
    if (IsGameScene(engine::SceneManager::ActiveName())) {
        skin.label.fontSize = static_cast<int>(0.05f * u);
        WrappedLabel(Rect{0.05f * w, 0.82f * h, 0.9f * w, 0.1f * h}, Text("Turn_Paused"), skin.label);
    }
}

// --- Start-up ---------------------------------------------------------------------

void MainScreen::LoadImages() {
    // Loaded first because the custom styles at the end of this method belong to it.
    guiSkin = engine::GUISkin::Load("MenuGUI/MenuGUI");
    logo = LoadTexture("GUI/Main_Logo");
    cloud = LoadTexture("GUI/Main_Cloud");
    planeSmoke = LoadTexture("MenuGUI/Plane_Smoke");
    manButton = LoadTexture("MenuGUI/Avatar_Male");
    manButton_Off = LoadTexture("MenuGUI/Avatar_Male_Off");
    womanButton = LoadTexture("MenuGUI/Avatar_Female");
    womanButton_Off = LoadTexture("MenuGUI/Avatar_Female_Off");
    terms_EN = LoadTexture("MenuGUI/Terms_EN");
    terms = LoadTexture("MenuGUI/Terms");
    seatB = LoadTexture("MenuGUI/SeatB");

    // Small plain textures serve as paint: they are stretched to any size, and GUI::color gives
    // them their transparency, as in DimmedWindow.
    blackBack = Utility::CreateColouredTexture(16, 16, Rgb(0, 0, 0));
    background = Utility::GenerateGradient(Rgb(64, 64, 64), Rgb(32, 32, 32), Utility::GradientType::Radial);
    bar = Utility::CreateColouredTexture(16, 16, Rgb(214, 177, 5));

    // Read once, so these two button pictures keep the language found at start-up. The picture of
    // the terms button is chosen anew on each pass in First.
    const bool italian = LanguageManager::IsIT();
    SetBackground(guiSkin->CustomStyle(pageButtonStyle),
                  LoadTexture(italian ? "MenuGUI/FacebookPage_IT" : "MenuGUI/FacebookPage"));
    SetBackground(guiSkin->CustomStyle(feedbackButtonStyle),
                  LoadTexture(italian ? "MenuGUI/SendFeedback_IT" : "MenuGUI/SendFeedback"));
}

engine::Sequence MainScreen::StartUp() {
    // A game scene already loaded here is a development start: the game
    // controller owns the cover and the interaction flag.
    if (!IsGameScene(engine::SceneManager::ActiveName())) {
        allowInteraction = false;
        timer = -0.05f;
        // A full cover that is not set fading, so it stays until Hide is called after the wait
        // below.
        inOut = Utility::Fader(1.0f, Directions::up, 1.0f);
    }
    LoadImages();

    co_await engine::WaitForSeconds(2);

    if (IsGameScene(engine::SceneManager::ActiveName())) {
        // Straight into a game scene: the menu stays out of the way, with the
        // presentation of the scene taken as dismissed. The cover is lifted
        // only when nobody has done so yet.
        menuState = MenuState::Presentation;
        presScreenShowed = true;
        presScreenSecondShowed = true;
        if (!inOut.IsFading() && inOut.GetValue() == 1.0f) Hide();
    } else {
        // No wait follows in this sequence, so the images, the notice and startedUp are all
        // settled in the same step in which the cover starts to lift.
        Hide();
        menuState = MenuState::First;
    }
    // Index 0 is the picture of the chosen scenario and index 1 the one not chosen; SelectScreen
    // asks for them by these numbers.
    scenarioButtons[0] = {LoadTexture("MenuGUI/ScenarioA"), LoadTexture("MenuGUI/ScenarioA_Off"),
                          LoadTexture("MenuGUI/ScenarioA_Ch")};
    scenarioButtons[1] = {LoadTexture("MenuGUI/ScenarioB"), LoadTexture("MenuGUI/ScenarioB_Off")};

    // Offered at most once per installation, only to players who made their
    // profile in an earlier run, and read the moment it is offered.
    showNewMessage = ProfileManager::gender != -1 && engine::Prefs::GetInt(kNoticeKey, 0) == 0;
    // Marked even when the notice is not shown. A new player, whose gender is still -1 here, will
    // therefore not meet it in a later run either.
    engine::Prefs::SetInt(kNoticeKey, 1);
    if (!engine::Prefs::Save()) engine::Log::Warning("MainScreen: the notice's read mark could not be written to disk yet");
    // Opens the switch in OnGUI, so it must come after the images the screens draw.
    startedUp = true;
}

// --- Sequences ------------------------------------------------------------------------

engine::Sequence MainScreen::LoadGameScene() {
    // Shared by the welcome, questionnaire and selection screens. A cover that is already up, even
    // partly, is not started over; otherwise the load waits a second so that it begins behind the
    // cover.
    if (inOut.GetValue() == 0.0f) {
        Show();
        co_await engine::WaitForSeconds(1);
    }
    // Worked out after the wait, from the profile and the choices as they stand at that moment.
    const std::string sceneName = GameSceneName(ProfileManager::levelSolved, scenarioActivated, genderActivated);
    const std::shared_ptr<engine::AsyncOperation> operation = engine::SceneManager::LoadSceneAsync(sceneName);
    // The condition holds its own shared pointer, so the operation stays alive for as long as the
    // wait examines it.
    auto loaded = engine::WaitUntil([operation] { return operation->isDone; });
    co_await loaded;
    if (operation->failed) {
        // No game controller will lift the cover over a scene that never
        // came: back to the welcome screen, where NEXT can be tried again.
        engine::Log::Error("MainScreen: the game scene \"" + sceneName + "\" did not load; back to the welcome screen");
        menuState = MenuState::First;
        // Also clears firstPressed, profilePressed and startLoading; without that, NEXT would be
        // drawn but ignore every press.
        ResetVisit();
        Hide();
        co_return;
    }
    // The menu moves on to the presentation a second after the load, while the cover is still this
    // sequence's last word: on success it does not call Hide itself.
    co_await engine::WaitForSeconds(1);
    menuState = MenuState::Presentation;
    // Taken only now, when the new scene is in place, so the reference pose belongs to this visit;
    // it also wakes HelpTriggers.
    SetDifference();
}

// Brings the player back to the welcome screen. From a game scene it is called with true and works
// behind the cover; from the menu's own screens it is called with false and changes over without
// one.
engine::Sequence MainScreen::ReloadStartAnimation(bool hideScreen) {
    allowInteraction = false;
    // Locks the back key until the end of the sequence; a second press during the wait would
    // otherwise start a second return.
    allowEscPress = false;
    if (hideScreen) {
        Show();
        co_await engine::WaitForSeconds(1);
    } else {
        // Puts the change off to the next frame, so the current one ends with the screen it began
        // with.
        co_await engine::NextFrame();
    }
    menuState = MenuState::First;
    // Must run before the next visit begins: it stops pending help and releases the guards that
    // keep each NEXT from acting twice.
    ResetVisit();
    engine::SceneManager::LoadScene(kEmptyScene);
    if (hideScreen) Hide();
    allowEscPress = true;
}

void MainScreen::ResetVisit() {
    // Help still pending from this visit would otherwise fire into the next.
    StopHelpMessages();
    // Back to "no message shown yet"; ShowHelpMessage counts up from here.
    helpMessages = 0;
    genderActivated = 0;
    // These guards let each NEXT act once per visit, so all of them have to be released for the
    // next one.
    firstPressed = false;
    profilePressed = false;
    showFirst = false;
    hided = false;
    // Puts HelpTriggers to sleep until SetDifference has taken a pose in the next game scene.
    differenceSetted = false;
    enteringAge = false;
    enteringFlight = false;
    startLoading = false;
    scenarioActivated = 0;
    presentationSecondTime = 0.0f;
    age = -1;
    // Merely a starting value: with the text emptied as well, ValidateFlight turns it into -1
    // before ProfileScreen tests it.
    flight = 0;
    ageInsert.clear();
    flightInsert.clear();
    // Drops a touch keyboard that is still open, so its text cannot arrive in the next visit's
    // entry.
    keyBoard.reset();
    ProfileManager::linkNotOpened.clear();
    presScreenShowed = false;
    presScreenSecondShowed = false;
    helpMessageFader = Utility::Fader(1.0f, Directions::up, 1.0f);
}

// The closing log line and the profile are handed over first, 0.9 seconds before the program is
// told to end.
engine::Sequence MainScreen::Quit() {
    LogEvent(LogType::END);
    ProfileManager::SaveLocalProfile();
    co_await engine::WaitForSeconds(0.9);
    engine::Platform::Quit();
}

// Started without waiting for it: the caller goes straight on to load the scene while the profile
// is being saved.
void MainScreen::SaveProfileAuto() { StartSequence(ProfileManager::SaveProfile()); }

// Without a ProfileManager the event is dropped quietly, so screens may log without checking for
// one.
void MainScreen::LogEvent(LogType logType) const {
    if (ProfileManager::instance != nullptr) ProfileManager::instance->SaveLog(logType, "");
}

// --- Per-frame work -------------------------------------------------------------------

void MainScreen::BackKey() {
    // Ignored while a return is under way or the cover is not away, when the screen on view is
    // about to change.
    if (!allowEscPress || !engine::Input::GetKeyDown(engine::Key::Escape) || !CoverIsAway()) return;
    if (!IsMenuScene(engine::SceneManager::ActiveName())) return;
    if (menuState == MenuState::Info && linkBoxOpen()) return;   // the back key closes the link's box first
    // Each test sees the state the one before left.
    if (!isKilled && menuState == MenuState::First && !showTerms) {
        // Nothing in this class sets it back, so further presses cannot start a second Quit.
        isKilled = true;
        StartSequence(Quit());
    }
    // With the terms open on the welcome screen the test above has failed, so this press closes
    // the window and the next one quits.
    if (showTerms) CloseTerms();
    if (menuState == MenuState::Profile || menuState == MenuState::Select || menuState == MenuState::Info)
        StartSequence(ReloadStartAnimation(false));
    // Leaving a game scene goes through the cover and is logged; leaving one of the menu's own
    // screens is neither covered nor logged here.
    if (IsGameScene(engine::SceneManager::ActiveName())) {
        StartSequence(ReloadStartAnimation(true));
        LogEvent(LogType::BACK);
    }
}

// Takes over the text of the touch keyboard once the player has finished. The entering flags say
// which entry it belongs to, and the text is not judged here: ProfileScreen passes the flight
// entry through ValidateFlight on each pass.
void MainScreen::KeyboardCompletion() {
    if (!keyBoard || !keyBoard->Done()) return;
    if (enteringAge) {
        enteringAge = false;
        ageInsert = keyBoard->text;
        keyBoard.reset();
    } else if (enteringFlight) {
        enteringFlight = false;
        flightInsert = keyBoard->text;
        keyBoard.reset();
    }
}

// --- Text -------------------------------------------------------------------------

namespace {

// Greedy breaking of one paragraph (no line breaks in it) at `width`.
std::vector<std::string_view> GreedyLines(std::string_view paragraph, const engine::GUIStyle& style, float width) {
    // The lines returned are views into the paragraph, so the text must outlive them; BreakLines
    // copies them into its result before it returns.
    auto fits = [&](std::string_view line) { return style.CalcSize(line).x <= width; };
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Each round cuts off one line until the rest fits. For "aa bb cc" with room for five
    // characters of equal width, the cut moves from 2 to 5, "aa bb" is stored and the rest, "cc",
    // is added after the loop.
    while (start < paragraph.size() && !fits(paragraph.substr(start))) {
        // The longest run of words from `start` that fits, or one word.
        std::size_t cut = paragraph.find(' ', start + 1);
        for (std::size_t next = cut; next != std::string_view::npos && fits(paragraph.substr(start, next - start));
             next = paragraph.find(' ', next + 1))
            cut = next;
        // The rest is a single word wider than the line. It is kept whole, since words are not
        // split; FittedFontSize answers such a case with a smaller size.
        if (cut == std::string_view::npos) break;
        lines.push_back(paragraph.substr(start, cut - start));
        // Skips the whole run of blanks at the break, so the next line does not start with one.
        start = paragraph.find_first_not_of(' ', cut);
        if (start == std::string_view::npos) start = paragraph.size();
    }
    // Reached for an empty paragraph too, which gives one empty line; that keeps blank lines of
    // the text in place.
    lines.push_back(paragraph.substr(std::min(start, paragraph.size())));
    return lines;
}

} // namespace

// Breaks each paragraph on its own and keeps the text's line breaks. The result must be drawn
// without the style's own wrapping, or it would be broken a second time.
std::string MainScreen::BreakLines(std::string_view text, const engine::GUIStyle& style, float width) {
    std::string out;
    std::size_t from = 0;
    while (true) {
        const std::size_t newline = text.find('\n', from);
        std::string_view paragraph = text.substr(from, newline == std::string_view::npos ? text.npos : newline - from);
        // Texts with Windows line ends leave a carriage return here, which would otherwise be
        // measured as part of the line.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        std::vector<std::string_view> lines = GreedyLines(paragraph, style, width);
        // A sentence broken over two or three lines reads better with lines
        // of about the same length than with one word left over: the
        // narrowest width that needs no more lines.
        if (lines.size() == 2 || lines.size() == 3) {
            // Twelve halvings narrow a width of 600 down to about 0.15. Throughout, high is a
            // width known to need no more lines than before, so the final call with it cannot add
            // one.
            float low = 0.0f, high = width;
            for (int i = 0; i < 12; ++i) {
                const float mid = 0.5f * (low + high);
                if (GreedyLines(paragraph, style, mid).size() <= lines.size()) high = mid;
                else low = mid;
            }
            lines = GreedyLines(paragraph, style, high);
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) out.push_back('\n');
            out.append(lines[i]);
        }
        if (newline == std::string_view::npos) break;
        out.push_back('\n');
        // A text that ends in a line break leaves an empty paragraph for the last round, so the
        // closing break is kept.
        from = newline + 1;
    }
    return out;
}

namespace {

// Texts are the same pass after pass; breaking them once per size keeps a
// long text from being measured word by word on every pass.
const std::string& CachedBreak(std::string_view text, const engine::GUIStyle& style, float width) {
    static std::unordered_map<std::string, std::string> cache;
    // The key must name everything that can move a break. The separators keep neighbouring numbers
    // from running together, and the text comes last because it may contain the separator itself.
    std::string key = std::to_string(style.EffectiveFontSize()) + '|' + std::to_string(width) + '|' +
                      std::to_string(style.padding.horizontal()) + '|';
    key.append(text);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Emptied before the new entry goes in, so the reference returned is valid. References from
    // earlier calls die here, so callers use the result at once and do not store it.
    if (cache.size() > 256) cache.clear();
    return cache.emplace(std::move(key), MainScreen::BreakLines(text, style, width)).first->second;
}

// Works on a copy, as the style handed in may belong to the shared skin; wrapping is off because
// the text already carries its breaks.
engine::GUIStyle Unwrapped(const engine::GUIStyle& style) {
    engine::GUIStyle copy = style;
    copy.wordWrap = false;
    return copy;
}

} // namespace

int MainScreen::FittedFontSize(const Rect& rect, std::string_view text, const engine::GUIStyle& style) {
    if (!style.wordWrap) return TextFit::FontSize(text, style, rect);
    // The lines as BreakLines makes them must fit, not the style's own
    // wrapping: the largest size whose broken lines are no wider and no
    // taller than the box.
    engine::GUIStyle probe = style;
    // Each trial size breaks the text anew, since smaller letters let more words onto a line.
    auto fits = [&](int size) {
        probe.fontSize = size;
        return TextFit::Fits(CachedBreak(text, probe, rect.width), Unwrapped(probe), rect);
    };
    int high = style.EffectiveFontSize();
    // A text that fits at the style's own size keeps it; the search is for texts that are too
    // large.
    if (fits(high)) return high;
    // 6 is the floor and is returned untested when nothing larger fits. In the search, low is the
    // size to fall back on and high one that failed: if 20 is the largest that fits below 40, the
    // trials are 23, 14, 18, 20 and 21, and 20 is returned.
    int low = 6;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (fits(mid)) low = mid;
        else high = mid;
    }
    return low;
}

// Draws a text reduced until it fits its box. The breaks come from the same cache the size search
// filled, so what is drawn is what was measured.
void MainScreen::WrappedLabel(const Rect& rect, std::string_view text, const engine::GUIStyle& style) {
    engine::GUIStyle fitted = style;
    fitted.fontSize = FittedFontSize(rect, text, style);
    if (!style.wordWrap) {
        GUI::Label(rect, text, fitted);
        return;
    }
    GUI::Label(rect, CachedBreak(text, fitted, rect.width), Unwrapped(fitted));
}

// Gives the height at the style's own size, without any reduction, for the same breaks
// WrappedLabel uses; TermsConditions takes its scroll range from it.
float MainScreen::WrappedHeight(std::string_view text, const engine::GUIStyle& style, float width) {
    if (!style.wordWrap) return style.CalcHeight(text, width);
    return Unwrapped(style).CalcHeight(CachedBreak(text, style, width), width);
}

// --- Welcome, notice, information, terms ---------------------------------------------

void MainScreen::MenuFrame() const {
    // Covers the whole screen, so it must come before anything else a screen draws. It leaves
    // GUI::color to the caller, which lets WaitScreen fade it with the cover.
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    GUI::DrawTexture(Rect{0.0f, 0.0f, w, h}, background.get());
    GUI::DrawTexture(Rect{0.0f, 0.0f, w, kBarHeight * h}, bar.get());
    GUI::DrawTexture(Rect{0.0f, h - kBarHeight * h, w, kBarHeight * h}, bar.get());
}

// Changes the shared label style, and the yellow stays until something else is set. The hover
// colour is set too, or labels would change under the pointer.
void MainScreen::YellowLabels() const {
    engine::GUIStyle& label = GUI::CurrentSkin().label;
    label.normal.textColor = Rgb(236, 195, 7);
    label.hover.textColor = Rgb(236, 195, 7);
}

// The wide button at the foot of a screen. It also answers the main key, so a screen should show
// only one of them at a time; the screens under the terms window return early for that reason.
bool MainScreen::StandardButton(float top, std::string_view textKey) const {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUIStyle& style = GUI::CurrentSkin().button;
    style.fontSize = Font(0.07f);
    const float width = 0.19f * h * 2.5f;
    GUI::SetNextControlName(textKey == "Button_Close" ? "CLOSE" : "NEXT");
    // The button is evaluated before the key, so it is drawn and handled in every pass; the other
    // way round, a key press would skip it.
    return GUI::Button(Rect{(w - width) * 0.5f, top, width, 0.11f * h}, LanguageManager::GetStringItem(std::string(textKey)),
                       style) ||
           MainKeyPressed();
}

// OnGUI runs several times a frame. Leaving out the layout and repaint passes keeps a key or wheel
// movement, which is reported per frame, from being acted on in those as well.
bool MainScreen::InInputPass() {
    const engine::EventType t = engine::Event::current.type;
    return t != engine::EventType::Layout && t != engine::EventType::Repaint;
}

bool MainScreen::MainKeyPressed() const {
    using engine::Input;
    using engine::Key;
    // While the link's box is open, Return belongs to it; otherwise the same key would also press
    // CLOSE on the screen beneath.
    if (!InInputPass() || linkBoxOpen()) return false;
    // Alt+Enter belongs to full screen; Space types a blank in a text field.
    const bool alt = Input::GetKey(Key::LeftAlt) || Input::GetKey(Key::RightAlt);
    return (Input::GetKeyDown(Key::Return) && !alt) || (Input::GetKeyDown(Key::Space) && !GUI::HasKeyboardFocus());
}

void MainScreen::PasteFlights(const Rect& entry) {
    using engine::Input;
    using engine::Key;
    if (!InInputPass()) return;
    const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
    std::string pasted;
    // Ctrl+V follows the keyboard focus, whereas the middle button pastes the selection wherever
    // the pointer is, provided that is over the box.
    if (GUI::HasKeyboardFocus() && control && Input::GetKeyDown(Key::V)) pasted = engine::Clipboard::GetText();
    else if (Input::GetMouseButtonDown(2) && entry.Contains(Input::mousePosition)) pasted = engine::Clipboard::GetSelection();
    else return;
    // Digits only; the box's own check then decides as for typed text.
    for (char ch : pasted)
        if (ch >= '0' && ch <= '9' && flightInsert.size() < 9) flightInsert.push_back(ch);
}

void MainScreen::LinkBox() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    // A reference to the text that also keeps the box open, so it must not be read after the clear
    // at the end of this method.
    const std::string& address = ProfileManager::linkNotOpened;
    const float bw = ScreenShape::FitWidth(1.1f * h, w);
    const Rect box{(w - bw) * 0.5f, 0.03f * h, bw, 0.27f * h};
    GUI::color = kWhite;
    GUI::Label(box, "", skin.window);
    // A copy, so the colours and wrapping set here do not leak into the screen's other labels.
    engine::GUIStyle text = skin.label;
    text.alignment = engine::TextAnchor::UpperCenter;
    text.wordWrap = true;
    text.normal.textColor = text.hover.textColor = Rgb(236, 195, 7);
    text.fontSize = Font(0.04f);
    WrappedLabel(Rect{box.x + 0.03f * h, box.y + 0.03f * h, bw - 0.06f * h, 0.06f * h}, Text("Link_Failed"), text);
    text.normal.textColor = text.hover.textColor = kWhite;
    text.fontSize = Font(0.045f);
    GUI::SetNextControlName("LinkAddress");
    WrappedLabel(Rect{box.x + 0.03f * h, box.y + 0.09f * h, bw - 0.06f * h, 0.07f * h}, address, text);

    engine::GUIStyle button = skin.button;
    button.fontSize = Font(0.04f);
    const float bwid = 0.3f * h, top = box.y + 0.175f * h;
    GUI::SetNextControlName("LinkCopy");
    if (GUI::Button(Rect{w * 0.5f - bwid - 0.02f * h, top, bwid, 0.07f * h}, Text("Link_Copy"), button)) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        // Both the clipboard and the selection are filled, so the address can be pasted with the
        // keyboard or with the middle button.
        engine::Clipboard::SetText(address);
        engine::Clipboard::SetSelection(address);
    }
    GUI::SetNextControlName("LinkClose");
    const bool close = GUI::Button(Rect{w * 0.5f + 0.02f * h, top, bwid, 0.07f * h}, Text("Button_Close"), button);
    const bool key = InInputPass() && (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Return));
    if (close || key) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        // Emptying the address is what closes the box; there is no separate flag.
        ProfileManager::linkNotOpened.clear();
    }
}

// Without stored settings the sound is at full volume and not muted. The clamp brings a stored
// value outside 0..1 back into range.
void MainScreen::LoadVolume() {
    volume = std::clamp(engine::Prefs::GetFloat(kVolumeKey, 1.0f), 0.0f, 1.0f);
    muted = engine::Prefs::GetInt(kMutedKey, 0) == 1;
    ApplyVolume();
}

// Level and mute are stored apart, so that lifting the mute, even in a later run, brings the old
// level back.
void MainScreen::SaveVolume() const {
    engine::Prefs::SetFloat(kVolumeKey, volume);
    engine::Prefs::SetInt(kMutedKey, muted ? 1 : 0);
    if (!engine::Prefs::Save()) engine::Log::Warning("MainScreen: the sound volume could not be stored yet");
}

// Muting leaves volume untouched and silences the listener instead. Every change of either field
// has to be followed by this call to be heard.
void MainScreen::ApplyVolume() const { engine::AudioListener::volume = muted ? 0.0f : volume; }

void MainScreen::VolumeControls() {
    const float h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    engine::GUIStyle label = skin.label;
    label.alignment = engine::TextAnchor::MiddleCenter;
    label.wordWrap = false;
    label.fontSize = Font(0.04f);
    const float x = 0.04f * h, y = 0.05f * h, s = 0.08f * h;
    const int percent = static_cast<int>(std::lround(volume * 100.0f));
    GUI::Label(Rect{x, y, 3.0f * s + 0.04f * h, 0.05f * h}, Text("Volume"), label);
    engine::GUIStyle button = skin.button;
    button.fontSize = Font(0.045f);
    bool changed = false;
    GUI::SetNextControlName("VolumeDown");
    if (GUI::Button(Rect{x, y + 0.06f * h, s, s}, "-", button)) {
        // Steps by a tenth and lands on whole tenths: 0.7 becomes 0.6, and a stored 0.75 gives
        // 6.5, rounded to 7, so 0.7. Rounding each time keeps small float errors from adding up.
        volume = std::max(0.0f, std::round(volume * 10.0f - 1.0f) / 10.0f);
        // Using either step button lifts the mute, as the player then expects to hear the change.
        muted = false;
        changed = true;
    }
    GUI::Label(Rect{x + s + 0.02f * h, y + 0.06f * h, s, s}, muted ? "0%" : std::to_string(percent) + "%", label);
    GUI::SetNextControlName("VolumeUp");
    if (GUI::Button(Rect{x + 2.0f * s + 0.04f * h, y + 0.06f * h, s, s}, "+", button)) {
        volume = std::min(1.0f, std::round(volume * 10.0f + 1.0f) / 10.0f);
        muted = false;
        changed = true;
    }
    GUI::SetNextControlName("Mute");
    // The button is dimmed while muted; the colour is global, so it is set back to white right
    // after.
    if (muted) GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.6f);
    button.fontSize = Font(0.035f);
    if (GUI::Button(Rect{x, y + 0.16f * h, 3.0f * s + 0.04f * h, 0.07f * h}, Text("Volume_Mute"), button)) {
        muted = !muted;
        changed = true;
    }
    GUI::color = kWhite;
    if (changed) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        ApplyVolume();
        SaveVolume();
    }
}

// Draws a mark that cannot be dragged. With a track of 400 and content of 2000 the thumb is 80
// high, and at offset 800 of 1600 it stands 160 below the top, halfway along its way.
void MainScreen::ScrollIndicator(const Rect& track, float scrollY, float contentHeight) const {
    if (contentHeight <= track.height || track.height <= 0.0f) return;   // everything shows
    const float shown = track.height / contentHeight;
    // Held to at least 8% of the track, so it stays visible for a very long text.
    const float thumb = std::max(0.08f * track.height, shown * track.height);
    const float range = std::max(1.0f, contentHeight - track.height);
    const float y = track.y + (track.height - thumb) * std::clamp(scrollY / range, 0.0f, 1.0f);
    // The faint track multiplies the caller's opacity, and the old colour returns for the thumb,
    // so both fade with the window.
    const glm::vec4 before = GUI::color;
    GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.25f * before.a);
    GUI::DrawTexture(track, bar.get());
    GUI::color = before;
    GUI::SetNextControlName("TermsScroll");
    GUI::DrawTexture(Rect{track.x, y, track.width, thumb}, bar.get());
}

// Returns the rectangle that was drawn, which callers hand to Tapped, so the area that reacts
// follows the picture when it is drawn larger or smaller.
Rect MainScreen::NamedImage(std::string_view name, float x, float y, float dimension, const engine::Texture* texture,
                            float alpha, float ratio) {
    GUI::SetNextControlName(name);
    const Rect rect = Utility::DrawQuadTexture(x, y, dimension, texture, alpha, ratio);
    if (texture == nullptr) GUI::DrawTexture(rect, nullptr);   // the name still marks the spot
    return rect;
}

// Reacts when the left button goes down, not when it is released as an ordinary button would.
bool MainScreen::Tapped(const Rect& rect) {
    return engine::Input::GetMouseButtonDown(0) && rect.Contains(MousePointerManager::MousePosition());
}

void MainScreen::First() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    GUI::color = kWhite;
    YellowLabels();
    MenuFrame();

    skin.label.alignment = engine::TextAnchor::UpperCenter;
    skin.label.fontSize = Font(0.075f);
    WrappedLabel(Rect{0.0f, 0.35f * h, w, 0.1f * h}, Text("Welcome_A"), skin.label);
    skin.label.fontSize = Font(0.054f);
    WrappedLabel(Rect{0.0f, 0.51f * h, w, 0.2f * h}, Text("Welcome_B"), skin.label);
    Utility::DrawQuadTexture(0.5f * w, 0.19f * h, 0.53f * h, logo.get(), 1.0f, 0.5f);

    engine::GUIStyle& termsStyle = skin.CustomStyle(termsButtonStyle);
    // Set on each pass, so this picture follows the language in use.
    SetBackground(termsStyle, LanguageManager::IsIT() ? terms : terms_EN);
    // The terms window has its own button and reads the same main key. With the buttons below left
    // out, one press cannot reach both.
    if (showTerms) return;

    GUI::SetNextControlName("Info");
    if (GUI::Button(Rect{w - 0.12f * h, 0.05f * h, 0.11f * h, 0.11f * h}, "", skin.CustomStyle(infoButtonStyle))) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        menuState = MenuState::Info;
        LogEvent(LogType::INFO);
    }

    const float termsWidth = 1.01f * h;
    GUI::SetNextControlName("Terms");
    if (GUI::Button(Rect{(w - termsWidth) * 0.5f, 0.9f * h, termsWidth, termsWidth * 0.125f}, "", termsStyle) &&
        CoverIsAway()) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        showTerms = true;
        LogEvent(LogType::OPEN_TERMS);
    }

    // Until the player has accepted, the line under NEXT says that NEXT
    // accepts the terms; nothing reaches the research server before it.
    if (!ProfileManager::termsAccepted) {
        skin.label.alignment = engine::TextAnchor::UpperCenter;
        // In the narrow band between NEXT (to 0.89 h) and the terms button's icon.
        skin.label.fontSize = Font(0.02f);
        GUI::Label(Rect{0.0f, 0.887f * h, w, 0.02f * h}, Text("Presentation_Terms"), skin.label);
    }

    // The button is evaluated before the guard, so it is still drawn after the press while the
    // load gets under way.
    if (StandardButton(0.78f * h, "Button_Next") && !firstPressed) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        firstPressed = true;
        ProfileManager::AcceptTerms();
        // No profile yet, so the questionnaire comes first; otherwise the stored profile decides
        // the way on.
        if (ProfileManager::gender == -1) {
            menuState = MenuState::Profile;
        } else {
            // ResetVisit cleared this choice, and GameSceneName would read the 0 as female.
            genderActivated = ProfileManager::gender;
            // Below two solved levels the scenario is fixed by GameSceneName, so there is nothing
            // to choose and the load starts at once.
            if (ProfileManager::levelSolved < 2) StartSequence(LoadGameScene());
            else menuState = MenuState::Select;
        }
    }
}

void MainScreen::NewMessage() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    GUI::color = kWhite;
    YellowLabels();
    MenuFrame();
    skin.label.alignment = engine::TextAnchor::UpperLeft;
    skin.label.fontSize = Font(0.054f);
    WrappedLabel(Rect{0.09f * w, 0.09f * h, w - 0.18f * w, 0.71f * h}, Text("NewMessage"), skin.label);   // above NEXT
    if (showTerms) return;
    if (StandardButton(0.82f * h, "Button_Next") && !firstPressed) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        // firstPressed stays false, so the welcome screen that now takes over still has a working
        // NEXT.
        showNewMessage = false;
    }
}

void MainScreen::Info() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    GUI::color = kWhite;
    YellowLabels();
    MenuFrame();
    Utility::DrawQuadTexture(0.5f * w, 0.19f * h, 0.53f * h, logo.get(), 1.0f, 0.5f);

    skin.label.alignment = engine::TextAnchor::UpperCenter;
    skin.label.fontSize = Font(0.04f);
    GUI::Label(Rect{0.0f, 0.3f * h, w, 0.1f * h}, "v" + ProfileManager::Version());

    const float width = 0.165f * h * 4.0f;
    GUI::SetNextControlName("Page");
    if (GUI::Button(Rect{(w - width) * 0.5f, 0.385f * h, width, 0.165f * h}, "", skin.CustomStyle(pageButtonStyle))) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        ProfileManager::OpenFacebookPage();
        LogEvent(LogType::FB_PAGE);
    }
    GUI::SetNextControlName("Feedback");
    if (GUI::Button(Rect{(w - width) * 0.5f, 0.56f * h, width, 0.165f * h}, "",
                    skin.CustomStyle(feedbackButtonStyle))) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        ProfileManager::SendFeedback();
        LogEvent(LogType::SEND_FEEDBACK);
    }
    Narrator::Toggle();
    BriefingButton();
    VolumeControls();
    if (StandardButton(0.78f * h, "Button_Close")) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        menuState = MenuState::First;
        ProfileManager::linkNotOpened.clear();
    }
    // Drawn last so that it lies over the other controls.
    if (linkBoxOpen()) LinkBox();
}

// Under the narration switch, as wide: opens the safety briefing, which
// comes back to this screen at its end. No research line is written.
void MainScreen::BriefingButton() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    const std::string label = Text("Button_Briefing");
    engine::GUIStyle style = GUI::CurrentSkin().button;
    style.fontSize = std::max(8, Font(0.04f));
    // Starts at half a screen height from the right edge, or further right if the centre column
    // needs the room. At 1600 by 900 that is 1150 against 1052, so 1150; at 1200 by 900 it is 750
    // against 852, so 852.
    const float left = std::max(w - 0.5f * h, 0.5f * w + 0.28f * h);
    const Rect rect{left, 0.13f * h, w - 0.03f * h - left, 0.08f * h};
    style.fontSize = TextFit::FontSize(label, style, rect, 8);
    GUI::SetNextControlName("Briefing");
    if (GUI::Button(rect, label, style) && !linkBoxOpen()) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        engine::SceneManager::LoadScene(kBriefingScene);
    }
}

// The scene dimmed behind a framed window a wide and b high (GUI pixels),
// centred on the screen; labels yellow, centred at the top.
void MainScreen::DimmedWindow(float a, float b) const {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    YellowLabels();
    skin.label.alignment = engine::TextAnchor::UpperCenter;
    // Black at 30% dims what lies behind; white is restored before the frame so that it appears in
    // full.
    GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.3f);
    GUI::DrawTexture(Rect{0.0f, 0.0f, w, h}, blackBack.get());
    GUI::color = kWhite;
    GUI::Label(Rect{(w - a) * 0.5f, (h - b) * 0.5f, a, b}, "", skin.window);
}

void MainScreen::TermsConditions() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    // As wide as the screen allows on a 4:3 window; the text area follows
    // the window's top edge.
    const float a = ScreenShape::FitWidth(1.35f * h, w), b = a / 1.58f;
    const float top = (h - b) * 0.5f + 0.017f * h;   // 0.09 h at the full size
    DimmedWindow(a, b);

    // Measured with the font of the previous pass; the sizes only grow, so
    // the scroll range never jumps back while the text is read.
    engine::GUIStyle& textStyle = skin.CustomStyle(termsTextStyle);
    textStyle.fontSize = Font(0.05f);   // measured at the size it is drawn with
    const std::string text = Text("TermsConditions");
    const float textWidth = 0.97f * a;
    maxWidth = std::max(maxWidth, textWidth);
    maxHeight = std::max(maxHeight, WrappedHeight(text, textStyle, textWidth));

    const float x0 = (w - a) * 0.5f + 0.02f * h;
    const float visibleHeight = 0.79f * b;
    // The pointer may be held anywhere on the screen, not just over the text.
    if (engine::Input::GetMouseButton(0))
        scrollPosition.y = ScrollTerms(scrollPosition.y, MousePointerManager::axis.y, maxHeight, visibleHeight);
    // The wheel, once a frame: three lines a notch, as desktops scroll.
    if (InInputPass() && engine::Input::scrollDelta.y != 0.0f)
        scrollPosition.y = std::clamp(scrollPosition.y - engine::Input::scrollDelta.y * 3.0f * static_cast<float>(textStyle.EffectiveFontSize()),
                                      0.0f, std::max(0.0f, maxHeight - visibleHeight));
    // The content is declared narrower than the window, 0.83 against 0.97 of a, which leaves
    // nothing to scroll sideways.
    scrollPosition = GUI::BeginScrollView(Rect{x0, top, 0.97f * a, visibleHeight}, scrollPosition,
                                          Rect{x0, top, 0.83f * a, maxHeight});
    textStyle.fontSize = Font(0.05f);
    WrappedLabel(Rect{x0, top, maxWidth, maxHeight}, text, textStyle);
    GUI::EndScrollView();
    // Drawn after the scroll view has ended, so it stays in place while the text moves.
    ScrollIndicator(Rect{x0 + 0.97f * a - 0.012f * h, top, 0.008f * h, visibleHeight}, scrollPosition.y, maxHeight);

    if (StandardButton(0.79f * h, "Button_Close")) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        CloseTerms();
    }
}

// Reached from both the button and the back key. The offset is cleared so that the text opens at
// its beginning next time.
void MainScreen::CloseTerms() {
    showTerms = false;
    LogEvent(LogType::CLOSE_TERMS);
    scrollPosition = glm::vec2(0.0f, 0.0f);
}

// --- Questionnaire -----------------------------------------------------------------------

void MainScreen::ProfileScreen() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    MenuFrame();
    YellowLabels();
    skin.label.alignment = engine::TextAnchor::UpperCenter;
    skin.label.fontSize = Font(0.054f);
    WrappedLabel(Rect{0.0f, 0.05f * h, w, 0.1f * h}, Text("Profile_Select"), skin.label);
    skin.label.fontSize = Font(0.054f * 0.76f);
    WrappedLabel(Rect{0.0f, 0.117f * h, w, 0.1f * h}, Text("Profile_Attention"), skin.label);
    skin.label.fontSize = Font(0.054f);
    WrappedLabel(Rect{w * 0.5f - 0.4f * h, 0.21f * h, 0.8f * h, 0.085f * h}, Text("Profile_Gender"), skin.label);   // above the avatars

    // The chosen avatar in full colour and slightly larger.
    const float d = 0.21f * h;
    // With genderActivated at 0 neither is chosen; both avatars are grey and NEXT stays disabled.
    const bool male = genderActivated == 1, female = genderActivated == 2;
    const Rect maleRect = NamedImage("Male", (w - 1.39f * d) * 0.5f, 0.4f * h, male ? d : 0.93f * d,
                                     male ? manButton.get() : manButton_Off.get(), 1.0f, 1.0f);
    if (Tapped(maleRect)) {
        SoundManager::ButtonSound(SoundManager::SoundType::Select);
        genderActivated = 1;
    }
    const Rect femaleRect = NamedImage("Female", (w + 1.39f * d) * 0.5f, 0.4f * h, female ? d : 0.93f * d,
                                       female ? womanButton.get() : womanButton_Off.get(), 1.0f, 1.0f);
    if (Tapped(femaleRect)) {
        SoundManager::ButtonSound(SoundManager::SoundType::Select);
        genderActivated = 2;
    }

    GUI::color = kWhite;
    skin.label.alignment = engine::TextAnchor::UpperRight;
    // Ends just left of the entry box; on a 4:3 window it starts at the
    // screen's margin instead of past the left edge.
    const float flightLeft = std::max(0.03f * h, w * 0.5f - 1.782f * h);
    // The right edge lies at 0.218 h from the middle, a small gap before the entry box at 0.26 h;
    // the width is counted back from there.
    WrappedLabel(Rect{flightLeft, 0.59f * h, w * 0.5f + 0.218f * h - flightLeft, 0.2f * h}, Text("Profile_Flight"),
                 skin.label);

    const Rect entry{w * 0.5f + 0.26f * h, 0.607f * h, 0.17f * h, 0.08f * h};
    skin.textField.fontSize = Font(0.054f);
    GUI::SetNextControlName("Flights");
    if (!engine::TouchScreenKeyboard::isSupported) {
        // A desktop has a keyboard: the player types into the box itself.
        flightInsert = GUI::TextField(entry, flightInsert, -1, skin.textField);
        PasteFlights(entry);
    } else if (GUI::Button(entry, flightInsert, skin.textField)) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        // Opens with the present text. The answer comes later through KeyboardCompletion, which
        // needs the flag below to know where the text belongs.
        keyBoard = engine::TouchScreenKeyboard::Open(flightInsert, engine::TouchScreenKeyboard::Type::NumberPad);
        enteringFlight = true;
    }
    // Placed after every way of entering text and before the test for NEXT, so a rejected number
    // cannot be stored in this pass.
    ValidateFlight(flightInsert, flight);
    skin.label.alignment = engine::TextAnchor::UpperLeft;

    const float width = 0.19f * h * 2.5f;
    const Rect next{(w - width) * 0.5f, 0.83f * h, width, 0.11f * h};
    skin.button.fontSize = Font(0.07f);
    GUI::SetNextControlName("NEXT");
    // Shows the button's look as a faint label, which cannot be pressed, and returns before the
    // main key is asked.
    if (flight < 0 || genderActivated == 0) {
        GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.1f);
        GUI::Label(next, Text("Button_Next"), skin.button);
        GUI::color = kWhite;
        return;
    }
    if ((GUI::Button(next, Text("Button_Next"), skin.button) || MainKeyPressed()) && !profilePressed) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        profilePressed = true;
        // The answers go into the profile before it is saved and before the scene is loaded;
        // profilePressed keeps a second press from doing this twice.
        ProfileManager::gender = genderActivated;
        ProfileManager::age = age;
        ProfileManager::flight = flight;
        SaveProfileAuto();
        StartSequence(LoadGameScene());
    }
}

// --- Scenario selection --------------------------------------------------------------------

void MainScreen::SelectScreen() {
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    MenuFrame();
    GUI::color = kWhite;
    YellowLabels();
    skin.label.alignment = engine::TextAnchor::UpperCenter;
    skin.label.fontSize = Font(0.075f);
    WrappedLabel(Rect{0.0f, 0.14f * h, w, 0.1f * h}, Text("Select"), skin.label);

    const char* names[2] = {"ScenarioA", "ScenarioB"};
    // Both pictures are placed from the middle of the screen in units of its height, so their
    // distance does not change with the window's width.
    const float centres[2] = {w * 0.5f - 0.23f * h, w * 0.5f + 0.23f * h};
    for (int i = 0; i < 2; ++i) {
        const bool chosen = scenarioActivated == i;
        // The chosen scenario is drawn 10% larger and fully opaque, the other at 70%.
        const Rect rect = NamedImage(names[i], centres[i], 0.48f * h, chosen ? 0.35f * h * 1.1f : 0.35f * h,
                                     At(scenarioButtons[static_cast<std::size_t>(i)], chosen ? 0 : 1),
                                     chosen ? 1.0f : 0.7f, 1.0f);
        if (Tapped(rect)) {
            SoundManager::ButtonSound(SoundManager::SoundType::Select);
            // The index is the scenario number itself: GameSceneName leaves the name plain for 0
            // and adds the suffix for 1.
            scenarioActivated = i;
        }
    }

    if (StandardButton(0.78f * h, "Button_Next") && !startLoading) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        startLoading = true;
        StartSequence(LoadGameScene());
    }
}

// --- Presentation screens and help ------------------------------------------------------------

void MainScreen::PresentationScreen() {
    // menuState stays at Presentation for the whole game scene, so this flag is what keeps the
    // window from coming back.
    if (presScreenShowed) return;
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    const float a = ScreenShape::FitWidth(1.32f * h, w), b = a / 1.58f;
    DimmedWindow(a, b);
    Utility::DrawQuadTexture(0.5f * w, 0.3f * h, 0.99f * h, planeSmoke.get(), 1.0f, 0.5f);
    skin.label.fontSize = Font(0.057f);
    // Down to NEXT, not the window's height below the text's top.
    WrappedLabel(Rect{(w - a) * 0.5f + 0.01f * h, 0.54f * h, a - 0.02f * h, 0.21f * h}, Text("Presentation"), skin.label);

    if (StandardButton(0.76f * h, "Button_Next")) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        // From here on the player can act in the scene; the first help message follows a second
        // and a half later.
        allowInteraction = true;
        StartHelpMessage(1.5f, false);
        presScreenShowed = true;
        LogEvent(LogType::GAME);
    }
}

void MainScreen::PresentationSecondScreen() {
    if (presScreenSecondShowed) return;
    presentationSecondTime += engine::Time::deltaTime;
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    engine::GUISkin& skin = GUI::CurrentSkin();
    const float a = ScreenShape::FitWidth(1.3f * h, w), b = 1.38f * h * 0.5f;
    DimmedWindow(a, b);
    Utility::DrawQuadTexture(0.5f * w, 0.35f * h, 0.44f * h, seatB.get(), 1.0f, 1.0f);
    skin.label.fontSize = Font(0.06f);
    WrappedLabel(Rect{(w - a) * 0.5f + 0.01f * h, 0.529f * h, a - 0.02f * h, 0.185f * h}, Text("Presentation2"),
                 skin.label);

    const int levelSolved = ProfileManager::levelSolved;
    skin.button.fontSize = Font(0.045f);
    if (levelSolved <= 1)
        GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, SecondNextOpacity(presentationSecondTime, levelSolved));
    // Before its time the button is left out altogether, and the main key is not asked either.
    if (SecondNextShown(presentationSecondTime, levelSolved)) {
        GUI::SetNextControlName("NEXT");
        if (GUI::Button(Rect{w * 0.5f - 0.175f * h, 0.72f * h, 0.35f * h, 0.09f * h}, Text("Button_Next"),
                        skin.button) ||
            MainKeyPressed()) {
            SoundManager::ButtonSound(SoundManager::SoundType::Button);
            // Unlike the first presentation, this one starts no help message, so helpMessages is
            // left at 0 and HelpTriggers finds nothing to follow up.
            allowInteraction = true;
            presScreenSecondShowed = true;
            LogEvent(LogType::GAME);
        }
    }
    GUI::color = kWhite;
}

void MainScreen::HelpMessages() {
    const float h = GUI::ScreenHeight();
    engine::GUIStyle& window = GUI::CurrentSkin().window;
    // One factor scales both the letters and the box, so they keep their proportion. At 1.2 and a
    // height of 1000 the font is 39 and the box 696 by 168.
    const float k = HelpScale(ProfileManager::ratio);
    window.fontSize = static_cast<int>(k * 0.033f * h);
    // Without a touch screen the player drags with the mouse, and the first message says so.
    const char* first = engine::Input::touchScreen ? "Help_MSG1" : "Help_MSG1_Mouse";
    const char* key = helpMessages == 1 ? first : helpMessages == 2 ? "Help_MSG2" : nullptr;
    // Besides 0, the value 3 also lands here: that is how ShowHelpMessage takes the help off the
    // screen for good.
    if (key == nullptr) return;
    GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.8f * helpMessageFader.GetCosValue());
    // A one-line message sits in the middle of its box, not at the top edge.
    engine::GUIStyle box = window;
    box.alignment = engine::TextAnchor::MiddleCenter;
    WrappedLabel(Rect{0.03f * h, 0.03f * h, k * 0.58f * h, k * 0.14f * h}, Text(key), box);
    GUI::color = kWhite;
}

// Stores the pose against which HelpTriggers measures how far the player has moved.
void MainScreen::SetDifference() {
    iconAlpha = CurrentPose();
    differenceSetted = true;
}

void MainScreen::HelpTriggers() {
    if (!differenceSetted) return;
    // A crash ends the help for this visit. hided makes this happen once and also stops a message
    // that is still waiting out its delay.
    if (GameManager::inCrash && !hided) {
        hided = true;
        StartHelpMessage(0.0f, true);
    }
    // Once the player has moved enough with the first message up, the second replaces it;
    // showFirst keeps this from being started again on each frame.
    if (PoseChange(iconAlpha, CurrentPose()) > poseChangeForSecondHelp && helpMessages == 1 && !showFirst) {
        showFirst = true;
        StartHelpMessage(0.0f, false);
    }
}

void MainScreen::StartHelpMessage(float delay, bool hideAll) {
    // Sequences that have ended are dropped first, so the list does not grow and StopHelpMessages
    // deals with running ones.
    std::erase_if(helpSequences, [this](engine::SequenceId id) { return !IsSequenceRunning(id); });
    const engine::SequenceId id = StartSequence(ShowHelpMessage(delay, hideAll));
    // A sequence may end in its very first step, as ShowHelpMessage can, and then there is nothing
    // to remember.
    if (IsSequenceRunning(id)) helpSequences.push_back(id);
}

void MainScreen::StopHelpMessages() {
    for (engine::SequenceId id : helpSequences) StopSequence(id);
    helpSequences.clear();
}

// Shows the next message or removes the present one. helpMessages counts them: 0 is none yet, 1
// and 2 are the messages, 3 means the help is over. Each call first fades out what is visible,
// then stops if the second message has been reached, hideAll is set or the player is back at the
// welcome screen.
engine::Sequence MainScreen::ShowHelpMessage(float delay, bool hideAll) {
    if (helpMessages > 0) {
        if (helpMessageFader.GetValue() > 0.0f) {
            helpMessageFader = Utility::Fader(1.0f, Directions::down, 0.5f);
            helpMessageFader.StartFading();
            // Leaves time for the fade before the number changes, as HelpMessages picks its text
            // by that number and would swap it while still visible.
            co_await engine::WaitForSeconds(2);
            if (hideAll && menuState != MenuState::First) helpMessages = 3;
        } else if (hideAll && menuState != MenuState::First) {
            helpMessages = 3;
        }
    }
    if (helpMessages > 1 || hideAll || menuState == MenuState::First) co_return;
    co_await engine::WaitForSeconds(delay);
    // Asked again after the delay, since a crash or a return to the welcome screen may have come
    // in the meantime.
    if (hided || menuState == MenuState::First) co_return;

    helpMessageFader = Utility::Fader(0.0f, Directions::up, 0.5f);
    helpMessageFader.StartFading();
    if (audioSource != nullptr) {
        if (auto chime = engine::AudioClip::Load("Sounds/Bing")) audioSource->PlayOneShot(chime, 0.7f);
    }
    // Remembered before the count rises: a value of 1 means the second message is the one now
    // appearing.
    const int before = helpMessages;
    ++helpMessages;
    if (before == 1 && menuState != MenuState::First) {
        co_await engine::WaitForSeconds(5);
        // After five seconds the second message is sent away: this call finds helpMessages at 2,
        // fades it out and ends at the check for more than one.
        StartHelpMessage(0.0f, false);
    }
}

// --- Wait cover -----------------------------------------------------------------------------

void MainScreen::WaitScreen() {
    // A cover that is fully away costs nothing and leaves the screen below untouched.
    if (inOut.GetValue() <= 0.0f) return;
    const float w = GUI::ScreenWidth(), h = GUI::ScreenHeight();
    // This one opacity is applied to frame, clouds and logo alike, so the cover fades as a whole.
    const float c = CoverOpacity();
    const float t = timer;
    GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, c);
    MenuFrame();

    struct Cloud {
        float x, speed, y, size;   // centre x at t = 0 (of w), drift (of w per unit of timer), centre y and size (of h)
    };
    static constexpr Cloud clouds[] = {
        {0.17f, 1.01f, 0.19f, 0.44f}, {0.54f, 1.0f, 0.26f, 0.3f},  {0.84f, 1.05f, 0.2f, 0.35f},
        {0.35f, 1.0f, 0.82f, 0.45f},  {0.8f, 1.03f, 0.79f, 0.37f},
    };
    // The clouds drift to the left as the clock rises, by about 2% of the width a second. The
    // first stands at 0.17 of the width at time 0 and at 0.069 at time 0.1; slightly different
    // speeds keep them from moving as one picture.
    for (const Cloud& k : clouds)
        Utility::DrawQuadTexture((k.x - k.speed * t) * w, k.y * h, k.size * h, cloud.get(), 0.8f * c, 1.0f);
    Utility::DrawQuadTexture(0.5f * w, 0.5f * h, 0.95f * h, logo.get(), c, 0.5f);
    GUI::color = kWhite;
}
