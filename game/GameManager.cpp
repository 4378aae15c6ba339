/*
 * Drives one crash attempt from the press of the button to its results, with coroutine sequences
 * setting the state that Update and OnGUI read. The posture comes from static values in
 * RagdollManager and BeltManager; UpdateInjuries turns it into damagesView and RefreshDamageNumber
 * counts that, and the count picks between injury cards and success window. crashFader is the
 * clock shared by scenery, panel and aircraft icon, while showDamage fades in the results.
 * buttonSel blocks a second press-started sequence until it is cleared. Start must set
 * firstGameVersion before images and texts load, because both are chosen by it.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DecimalText.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Perlin.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/CrashManager.h"
#include "game/DamageVisualizer.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "game/ReplayManager.h"
#include "game/ResultsOverlay.h"
#include "game/TextFit.h"
#include "menu/LanguageManager.h"
#include "menu/MainScreen.h"
#include "menu/MousePointerManager.h"
#include "menu/SoundManager.h"
#include "profile/ProfileManager.h"
#include "profile/ResearchRecord.h"
#include "services/AdsProvider.h"

namespace {
constexpr float kPi = 3.14159265358979f;
using Fader = Utility::Fader;
using LogType = ProfileManager::LogType;

// A centred image under a GUI name; without an image the rectangle still
// carries the name, so scripts find the element.
engine::Rect NamedQuad(std::string_view name, float x, float y, float dimension, const engine::Texture* texture,
                       float alpha, float ratio) {
    engine::GUI::SetNextControlName(name);
    if (texture) return Utility::DrawQuadTexture(x, y, dimension, texture, alpha, ratio);
    const engine::Rect rect = Utility::QuadRect(x, y, dimension, ratio);
    engine::GUI::DrawTexture(rect, nullptr);
    return rect;
}

const engine::Texture* Raw(const engine::TexturePtr& t) { return t.get(); }
} // namespace

bool GameManager::IsFirstGameVersionScene(std::string_view sceneName) {
    return !sceneName.ends_with(scenarioBSuffix);
}

// --- Rules -----------------------------------------------------------------------

std::array<bool, GameManager::regionCount> GameManager::Injuries(bool backRight, bool handsRight, bool feetRight,
                                                                 float beltAlpha) {
    // A wrong back alone costs two regions, since the arms need back and hands together: with
    // hands, belt and feet right the result is {true, true, false, false}.
    return {!backRight, !(handsRight && backRight), !BeltManager::IsCorrectlyWorn(beltAlpha), !feetRight};
}

// Each scenario counts only in its own turn, so progress can't skip a step: an uninjured run of
// Altuvo_Male_Alt at level 0 leaves 0, and a repeat of Altuvo_Male at level 1 leaves 1. The
// comparison with 0.0f is exact because the number is a converted count.
int GameManager::Progress(std::string_view sceneName, int levelSolved, float damageNumber) {
    if (damageNumber != 0.0f) return levelSolved;
    if ((sceneName == "Altuvo_Female" || sceneName == "Altuvo_Male") && levelSolved == 0) return 1;
    if ((sceneName == "Altuvo_Female_Alt" || sceneName == "Altuvo_Male_Alt") && levelSolved == 1) return 2;
    return levelSolved;
}

std::string GameManager::FormatFloat(float value) { return ResearchRecord::Float(value); }

// Joins live shared values into one comma-separated line, with the flags as 1 or 0. CrashAnimation
// calls it at the press, before its step 11 calls ResetHelper or AddHelper, so handsHelper is the
// value this attempt was played with.
std::string GameManager::CrashDetails() {
    using R = RagdollManager;
    using P = RagDollGUI::SelectedPart;
    auto flag = [](bool b) { return b ? "1" : "0"; };
    auto mod = [&](P part) { return flag(RagDollGUI::modified[static_cast<int>(part)]); };
    std::string d;
    d += "rawHead:" + FormatFloat(R::backAlpha);
    d += ",rawHandsX:" + FormatFloat(R::handsAlpha.x);
    d += ",rawHandsY:" + FormatFloat(R::handsAlpha.y);
    d += ",rawBelt:" + FormatFloat(BeltManager::alpha);
    d += ",rawFeet:" + FormatFloat(R::feetAlpha);
    d += std::string(",head:") + flag(R::backInRightPosition);
    d += std::string(",hands:") + flag(R::handsInRightPosition);
    d += std::string(",belt:") + flag(BeltManager::IsCorrectlyWorn(BeltManager::alpha));
    d += std::string(",feet:") + flag(R::feetInRightPosition);
    d += std::string(",modHead:") + mod(P::Head);
    d += std::string(",modHands:") + mod(P::Hands);
    d += std::string(",modBelt:") + mod(P::Belt);
    d += std::string(",modFeet:") + mod(P::Feet);
    d += ",handsHelper:" + std::to_string(R::handsHelperIndex);
    d += ",bundleVersion:" + std::to_string(ProfileManager::bundleVersion);
    return d;
}

// Both halves meet at zero at b = 0.5, so the middle gives no push. With alpha 0.2, b = 0 gives
// pelvis 0.018, spine 0.008 and spine1 0.0018 m; b = 0.25 halves them; b = 1 gives pelvis 0.012 m
// and a turn of 0.2 * 30 * 2 * 0.5 = 6 degrees. Past 1 the pelvis move is capped by the clamp, but
// the turn keeps growing.
GameManager::PelvisPush GameManager::PelvisCrashMotion(float alpha, float b) {
    PelvisPush p;
    if (b < 0.5f) {
        const float t = std::clamp(2.0f * b, 0.0f, 1.0f);
        p.pelvis = 0.09f * alpha * (1.0f - t);
        p.spine = 0.04f * alpha * (1.0f - t);
        p.spine1 = 0.009f * alpha * (1.0f - t);
    } else {
        const float t = std::clamp(1.0f - 2.0f * (b - 0.5f), 0.0f, 1.0f);
        p.pelvis = 0.06f * alpha * (1.0f - t);
        p.turn = alpha * 30.0f * 2.0f * (b - 0.5f);
    }
    return p;
}

void GameManager::RefreshDamageNumber() {
    damageNumber = static_cast<float>(std::count(damagesView.begin(), damagesView.end(), true));
}

void GameManager::UpdateInjuries() {
    damagesView = Injuries(RagdollManager::backInRightPosition, RagdollManager::handsInRightPosition,
                           RagdollManager::feetInRightPosition, BeltManager::alpha);
}

// Moves are added to the current positions, so repeated calls build up: the five calls with 0.2 in
// CrashAnimation ask for the full amount, for instance 5 * 0.018 = 0.09 m of pelvis travel at belt
// position 0. Missing bones are skipped.
void GameManager::ApplyPelvisCrashMotion(float alpha) {
    const PelvisPush p = PelvisCrashMotion(alpha, BeltManager::alpha);
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    auto push = [&](engine::Node* bone, float by) {
        if (bone && by != 0.0f) bone->SetPosition(bone->GetPosition() + forward * by);
    };
    push(bipPelvis, p.pelvis);
    push(bipSpine, p.spine);
    push(bipSpine1, p.spine1);
    // The new turn stands on the left of the product, so it is applied after the existing
    // rotation, about the fixed axis and not the bone's own.
    if (bipPelvis && p.turn != 0.0f)
        bipPelvis->SetRotation(glm::angleAxis(glm::radians(p.turn), glm::vec3(-1.0f, 0.0f, 0.0f)) *
                               bipPelvis->GetRotation());
}

// --- Start -------------------------------------------------------------------------

void GameManager::Start() {
    if (engine::Platform::isEditor) MainScreen::allowInteraction = true;
    firstGameVersion = IsFirstGameVersionScene(engine::SceneManager::ActiveName());
    // The success window first offers the other scenario: from scenario A this selects 1, which is
    // B, and from B it selects 0.
    scenarioActivated = firstGameVersion ? 1 : 0;
    inCrash = false;

    LoadImages();

    if (CrashManager::body) {
        const engine::Node* model = CrashManager::body->node;
        bipPelvis = model->Find("Bip001 Pelvis");
        bipSpine = model->Find("Bip001 Spine");
        bipSpine1 = model->Find("Bip001 Spine1");
    }
    if (!bipPelvis || !bipSpine || !bipSpine1)
        engine::Log::Warning("GameManager: pelvis or spine bones not found; the crash pushes leave them");
    blackRect = Utility::CreateColouredTexture(16, 16, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    LoadTexts();

    crash = engine::AudioClip::Load(crashPath);
    planeCruise = engine::AudioClip::Load(planeCruisePath);
    SloMo_In = engine::AudioClip::Load(SloMo_InPath);
    SloMo_Out = engine::AudioClip::Load(SloMo_OutPath);
    slomoSound = engine::AudioClip::Load(slomoSoundPath);
    // A short list, an empty node or a node without the component leaves nullptr in that region's
    // slot. The slots keep their region order, so later code can index them like damagesView and
    // must test for null.
    for (std::size_t r = 0; r < bloodLimbs.size(); ++r) {
        engine::Node* n = r < bloodLimbNodes.size() ? bloodLimbNodes[r] : nullptr;
        bloodLimbs[r] = n ? n->GetComponent<DamageVisualizer>() : nullptr;
        if (!bloodLimbs[r]) engine::Log::Warning("GameManager: no mark for region " + std::to_string(r));
    }

    audioSource = node->AddComponent<engine::AudioSource>();
    audioSource->playOnAwake = false;
    audioSourceSlomo = node->AddComponent<engine::AudioSource>();
    audioSourceSlomo->playOnAwake = false;
    audioSource->clip = planeCruise;
    audioSource->loop = true;
    audioSource->Play();
    if (sky)
        if (auto* renderer = sky->GetComponent<engine::MeshRenderer>()) skyMaterial = renderer->material;

    StartSequence(StartAnimation());
}

engine::Sequence GameManager::StartAnimation() {
    co_await engine::WaitForSeconds(1);
    MainScreen::Hide();
}

void GameManager::LoadImages() {
    // Overlay images are never tiled. Clamped at their edges, the filtering
    // at an image's top row does not blend in its bottom row: drawn across
    // the screen, the panel shade (transparent at the top, dark at the
    // bottom) otherwise leaves a dark one-pixel line over the 3D view.
    auto load = [](const char* path) {
        engine::TexturePtr texture = engine::Texture::Load(path);
        if (texture) texture->wrap = engine::Texture::Wrap::Clamp;
        return texture;
    };
    // Every image with a word on it has an Italian form.
    if (LanguageManager::IsIT()) buttonCrash = {load("GUI/Button_Crash_IT"), load("GUI/Button_Crash_Pressed_IT")};
    else buttonCrash = {load("GUI/Button_Crash"), load("GUI/Button_Crash_Pressed")};
    if (LanguageManager::IsIT()) buttonReset = {load("GUI/Button_TryAgain"), load("GUI/Button_TryAgain_On")};
    else buttonReset = {load("GUI/Button_TryAgain_EN"), load("GUI/Button_TryAgain_On_EN")};
    plane = {load("GUI/PlaneFly"), load("GUI/Plane_Break")};
    lowBackground = load("GUI/LowBackground");
    vignetting = load("VignetteMask");
    damagesSingle = {load(firstGameVersion ? "GUI/Rad_Skull_S" : "GUI/Rad_Skull_S_Alt"), load("GUI/Rad_Hand_S"),
                     load("GUI/Rad_Abdomen_S"), load("GUI/Rad_Leg_S")};
    goodEnd = {load("MenuGUI/GoodEnd_Male"), load("MenuGUI/GoodEnd_Female")};
    replay = load(LanguageManager::IsIT() ? "GUI/Replay_IT" : "GUI/Replay");
    guiSkin = engine::GUISkin::Load("MenuGUI/MenuGUI");
    scenarioButtons[0] = {load("MenuGUI/ScenarioA"), load("MenuGUI/ScenarioA_Off"), load("MenuGUI/ScenarioA_Ch")};
    scenarioButtons[1] = {load("MenuGUI/ScenarioB"), load("MenuGUI/ScenarioB_Off")};
}

// Looks the strings up once, in the language set at that moment, so DrawDamage needs no lookup; a
// later language change reaches the cards only when Start runs again. The abdomen uses the same
// keys in both scenarios, and so does the legs hint.
void GameManager::LoadTexts() {
    static constexpr std::array<const char*, regionCount> titlesA{"Damage_Skull", "Damage_Arms", "Damage_Abdominal",
                                                                   "Damage_Legs"};
    static constexpr std::array<const char*, regionCount> titlesB{"Injury_Skull", "Injury_Arms", "Damage_Abdominal",
                                                                   "Injury_Legs"};
    static constexpr std::array<const char*, regionCount> tipsA{"Hint_Skull", "Hint_Arms", "Hint_Abdominal",
                                                                 "Hint_Legs"};
    static constexpr std::array<const char*, regionCount> tipsB{"HintAlt_Skull", "HintAlt_Arms", "Hint_Abdominal",
                                                                 "Hint_Legs"};
    for (int r = 0; r < regionCount; ++r) {
        titles[r] = LanguageManager::GetStringItem(firstGameVersion ? titlesA[r] : titlesB[r]);
        tips[r] = LanguageManager::GetStringItem(firstGameVersion ? tipsA[r] : tipsB[r]);
    }
}

// --- Scenery -----------------------------------------------------------------------

void GameManager::Update() {
    const float dt = engine::Time::deltaTime;
    skyTime.x -= 0.025f * dt;
    if (skyMaterial) skyMaterial->mainTextureOffset = skyTime;

    if (crashFader.GetValue() < 0.5f) {
        // The doubling makes the approach finish at the impact, half way through the fader: the
        // hills go from z 7.22 at k = 0 to -5.71 at k = 1 and rise from -0.1 to 0.4. The last
        // position stays in hillsPosition as the base for the branch below.
        const float k = std::clamp(2.0f * crashFader.GetCosValue(), 0.0f, 1.0f);
        hillsPosition = glm::vec3(4.13f, -0.1f + 0.5f * k, 7.22f - 12.93f * k);
        if (hills) hills->SetPosition(hillsPosition);
        if (sky) sky->SetPosition(glm::vec3(4.31f, 0.78f + 0.72f * k, -6.06f));
    } else {
        // The sliding speed eases out with timeCrack: 15 units a second at 1, 7.5 at 0.5 and 0 at
        // 0. As timeCrack takes 2 s to fall, the landscape slides about 15 units in all.
        // RestoreScene must put both back, or the next crash would start already braked.
        brakeEffect += dt * 15.0f * (1.0f - std::cos(kPi * timeCrack)) / 2.0f;
        const float c = crashCurve.Evaluate(1.0f - timeCrack);
        // Noise is sampled along time, 20 units a second, so the shake changes smoothly from frame
        // to frame instead of jumping; it moves the hills up and down only, scaled by the curve.
        const float n = engine::Perlin::Noise(20.0f * static_cast<float>(engine::Time::time), 0.0f);
        if (hills) hills->SetPosition(hillsPosition + glm::vec3(0.0f, c * n * 0.15f, -brakeEffect));
        timeCrack = std::clamp(timeCrack - 0.5f * dt, 0.0f, 1.0f);
    }
    crashFader.Update(dt);
    showDamage.Update(dt);
}

// --- Sequences -------------------------------------------------------------------------

bool GameManager::WaitUntilTime::await_ready() const noexcept { return engine::Time::time + 1e-6 >= at; }

// Reached only while the time lies ahead; when it has passed, await_ready lets the coroutine go on
// without suspending, so after a long frame several steps can run in the same frame, still in
// order. The small tolerance lets a step run in a frame whose clock is a rounding error short.
void GameManager::WaitUntilTime::await_suspend(engine::Sequence::Handle h) const {
    const double until = at;
    h.promise().ready = [until] { return engine::Time::time + 1e-6 >= until; };
}

void GameManager::SaveLog(int logType, const std::string& data) {
    if (ProfileManager::instance) ProfileManager::instance->SaveLog(static_cast<LogType>(logType), data);
}

// Changes the flag on all colliders of the listed nodes, whatever their shape, as a node may carry
// several. CrashAnimation turns it off at the press and on again at its end.
void GameManager::SetFrontSeatTriggers(bool trigger) {
    for (engine::Node* n : frontSeatColliders) {
        if (!n) continue;
        for (const auto& c : n->Components())
            if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->isTrigger = trigger;
    }
}

engine::Sequence GameManager::CrashAnimation() {
    // Each wait is measured from this moment, so a late frame delays one step but not the ones
    // after it. With crashTime 2 the main steps fall at 1.9, 2.0, 2.055, 2.075 to 2.155, 6, 10,
    // 13, 16, 17 and 17.5 s.
    const double pressed = engine::Time::time;
    const double c = crashTime;
    double at = 0.0;   // seconds after the press of the step about to run

    // 1. Log, clock, sound; the handles go.
    SaveLog(static_cast<int>(LogType::CRASH), CrashDetails());
    if (ProfileManager::instance) StartSequence(ProfileManager::SaveProfile());
    inCrash = true;
    for (DamageVisualizer* mark : bloodLimbs)
        if (mark) mark->enableVisualization = false;
    SetFrontSeatTriggers(false);
    // Twice crashTime, so the value reaches 0.5 at the impact; Update and the aircraft icon switch
    // there.
    crashFader = Fader(0.0f, Fader::Directions::up, static_cast<float>(2.0 * c));
    crashFader.StartFading();
    audioSource->Stop();
    audioSource->clip = crash;
    audioSource->loop = false;
    // The clip's own impact lies 8.14 s in; starting there less c lines it up with the impact.
    audioSource->SetTime(std::max(0.0f, 8.14f - crashTime));
    audioSource->Play();
    RagDollGUI::HideGUI();
    // Recording starts ahead of the impact so that the last 0.1 s of the approach is in it. From
    // 1.9 s its four seconds end at 5.9 s, just before the replay starts at 6 s.
    at = c - 0.1;
    co_await WaitUntilTime{pressed + at};

    // 2. Record the 4 s around the impact.
    if (ReplayManager::instance) ReplayManager::instance->StartRecord(4.0f);
    at += 0.1;
    co_await WaitUntilTime{pressed + at};

    // 3. The impact.
    CrashManager::Crash();
    at += 0.055;
    co_await WaitUntilTime{pressed + at};

    // 4-5. Five pelvis pushes, one a physics step.
    at += 0.02;
    co_await WaitUntilTime{pressed + at};
    // With crashTime 2 the pushes run at 2.075, 2.095, 2.115, 2.135 and 2.155 s. After the fifth,
    // the longer wait of 3.845 s brings the schedule to 6 s, which is crashTime plus 4.
    for (int push = 0; push < 5; ++push) {
        ApplyPelvisCrashMotion(0.2f);
        at += push < 4 ? 0.02 : 3.845;
        co_await WaitUntilTime{pressed + at};
    }

    // 6. Slow-motion replay.
    ReplayManager::Play();
    inReplay = true;
    if (SloMo_In) audioSource->PlayOneShot(SloMo_In);
    audioSourceSlomo->clip = slomoSound;
    audioSourceSlomo->loop = true;
    audioSourceSlomo->volume = 0.7f;
    audioSourceSlomo->Play();
    CameraManager::ChangeMode(CameraManager::Mode::Replay, true);
    if (engine::Camera* camera = engine::Camera::Main()) {
        // The name is looked up as an optional kind: an unknown one leaves the normal shading and
        // is reported once per GameManager, not at each replay.
        if (auto kind = engine::Material::FindShader(shader)) camera->SetReplacementShader(*kind);
        else if (!shaderLogged) {
            engine::Log::Warning("GameManager: unknown replay shader \"" + shader + "\"");
            shaderLogged = true;
        }
    }
    at += 4.0;
    co_await WaitUntilTime{pressed + at};

    // 7. Injured regions may now be marked by their contacts; the abdomen always is.
    UpdateInjuries();
    for (int r = 0; r < regionCount; ++r)
        if (bloodLimbs[r]) bloodLimbs[r]->enableVisualization = damagesView[r];
    if (damagesView[static_cast<int>(Region::Abdomen)] && bloodLimbs[static_cast<int>(Region::Abdomen)])
        bloodLimbs[static_cast<int>(Region::Abdomen)]->ApplyDamage();
    at += 3.0;
    co_await WaitUntilTime{pressed + at};

    // 8. Scenario B marks its injuries whether or not a contact happened.
    if (!firstGameVersion) {
        UpdateInjuries();
        for (Region r : {Region::Skull, Region::Arms, Region::Legs}) {
            const int k = static_cast<int>(r);
            if (damagesView[k] && bloodLimbs[k]) bloodLimbs[k]->ApplyDamage();
        }
    }
    // The clip's start is set back by its length so that it ends when the slow motion does: a 1.2
    // s clip waits 1.8 s, then plays 1.2 s. The cap keeps the wait from going negative, and with
    // no clip the whole 3 s are waited; with crashTime 2, step 10 comes at 16 s in each case.
    const double outLength = SloMo_Out ? std::min(3.0, static_cast<double>(SloMo_Out->Length())) : 0.0;
    at += 3.0 - outLength;
    co_await WaitUntilTime{pressed + at};

    // 9.
    if (SloMo_Out) audioSource->PlayOneShot(SloMo_Out);
    at += outLength;
    co_await WaitUntilTime{pressed + at};

    // 10. The rest of the replay in real time.
    audioSourceSlomo->Stop();
    // This speed is static and outlives the sequence, which is why step 12 puts 0.05 back for the
    // next replay.
    ReplayManager::speed = 1.0f;
    audioSource->Stop();
    audioSource->clip = crash;
    audioSource->loop = false;
    audioSource->pitch = 0.2f;
    audioSource->SetTime(15.0f);
    audioSource->Play();
    CameraManager::ChangeMode(CameraManager::Mode::Main, true);
    if (engine::Camera* camera = engine::Camera::Main()) camera->ResetReplacementShader();
    inReplay = false;
    at += 1.0;
    co_await WaitUntilTime{pressed + at};

    // 11. Count, progress, results.
    UpdateInjuries();
    RefreshDamageNumber();
    if (RagdollManager::handsInRightPosition) RagdollManager::ResetHelper();
    else RagdollManager::AddHelper();
    const int solved = Progress(engine::SceneManager::ActiveName(), ProfileManager::levelSolved, damageNumber);
    if (solved != ProfileManager::levelSolved) {
        ProfileManager::levelSolved = solved;
        if (MainScreen::instance) MainScreen::instance->SaveProfileAuto();
    }
    if (ProfileManager::instance) StartSequence(ProfileManager::SaveProfile());
    CameraManager::ChangeMode(damageNumber == 0.0f ? CameraManager::Mode::DamageS : CameraManager::Mode::Damage, false);
    showDamage = Fader(0.0f, Fader::Directions::up, 1.0f);
    showDamage.StartFading();
    at += 0.5;
    co_await WaitUntilTime{pressed + at};

    // 12. The passenger stays frozen in the last replayed pose until the reset.
    ReplayManager::Stop();
    ReplayManager::speed = 0.05f;
    SetFrontSeatTriggers(true);
    // Until here buttonSel has been 1, so the main button could start nothing. With isCrashed set,
    // the same button now shows try again and starts ResetAnimation.
    buttonSel = 0;
    isCrashed = true;
    inCrash = false;
    SaveLog(static_cast<int>(LogType::TIPS), "");
    AdsProvider::StartAd(false, nullptr);
}

// Undoes a crash for both the reset and the scene change. The replay's kinematic hold is released
// before CrashManager::Reset runs, and the new faders stand at 0 unstarted, which sends Update
// back to its approach branch and hides the results.
void GameManager::RestoreScene() {
    ReplayManager::SetKinematic(false);
    CrashManager::Reset();
    for (DamageVisualizer* mark : bloodLimbs)
        if (mark) mark->Reset();
    showDamage = Fader(0.0f, Fader::Directions::up, 1.0f);
    CameraManager::ChangeMode(CameraManager::Mode::Main, true);
    crashFader = Fader(0.0f, Fader::Directions::up, 2.0f * crashTime);
    isCrashed = false;
    buttonSel = 0;
    brakeEffect = 0.0f;
    timeCrack = 1.0f;
    // Update places these two by hand, so their bodies are made kinematic to keep physics from
    // moving them.
    for (engine::Node* n : {sky, hills})
        if (n)
            if (auto* rb = n->GetComponent<engine::Rigidbody>()) rb->isKinematic = true;
}

// Restores the scene between Show and Hide, with a second on either side, so the jump back happens
// behind the main screen. RestoreScene already frees buttonSel after one second, but
// allowInteraction stays false for three, which keeps the main button dead until the end.
engine::Sequence GameManager::ResetAnimation() {
    MainScreen::Show();
    MainScreen::allowInteraction = false;
    co_await engine::WaitForSeconds(1);

    RestoreScene();
    audioSource->Stop();
    audioSource->clip = planeCruise;
    audioSource->loop = true;
    audioSource->SetTime(0.0f);
    audioSource->Play();
    // Clears what the crash left: pitch 0.2 on the first source and volume 0.7 on the second.
    for (engine::AudioSource* s : {audioSource, audioSourceSlomo}) {
        s->volume = 1.0f;
        s->pitch = 1.0f;
    }
    co_await engine::WaitForSeconds(1);

    MainScreen::Hide();
    co_await engine::WaitForSeconds(1);

    MainScreen::allowInteraction = true;
    SaveLog(static_cast<int>(LogType::GAME), "");
}

// The name is taken by value because the coroutine uses it a second later; a reference to the
// caller's temporary string would dangle by then.
engine::Sequence GameManager::LoadLevelAnimation(std::string level) {
    MainScreen::Show();
    co_await engine::WaitForSeconds(1);

    RestoreScene();
    for (engine::AudioSource* s : {audioSource, audioSourceSlomo}) {
        s->volume = 1.0f;
        s->pitch = 1.0f;
    }
    MainScreen::presScreenShowed = false;
    MainScreen::presScreenSecondShowed = false;
    engine::SceneManager::LoadScene(level);
}

// --- Overlay ---------------------------------------------------------------------------

void GameManager::OnGUI() {
    engine::GUI::depth = 5;
    engine::GUI::skin = guiSkin.get();
    mousePos = MousePointerManager::MousePosition();
    engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.8f);
    RefreshDamageNumber();
    const float W = engine::GUI::ScreenWidth();
    const float H = engine::GUI::ScreenHeight();

    // The panel, and with it the main button, is left out during the replay, so it can't be
    // pressed then.
    if (inReplay) engine::GUI::DrawTexture(engine::Rect{0.0f, 0.0f, W, H}, Raw(vignetting));
    else DrawOverlayPanel(W, H);

    UpdateInjuries();

    engine::GUI::color = glm::vec4(1.0f);
    alphaNum = ResultsOverlay::AlphaNum(damageNumber);
    hSpace = (0.31f - 0.07f * alphaNum) * H;
    j = 0;
    const float shown = showDamage.GetCosValue();
    // The other branch also runs during play, when there is nothing to show: shown is then 0 and
    // DrawSuccessNext returns at once.
    if (damageNumber > 0.0f && showDamage.GetValue() > 0.0f) {
        for (int r = 0; r < regionCount; ++r) {
            if (!damagesView[r]) continue;
            engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, shown);
            const ResultsOverlay::Entry e = ResultsOverlay::InjuryEntry(H, damageNumber, j, shown);
            DrawDamage(e.posX, e.posY, e.dim, r, false);
            // j counts drawn cards, not regions, so the list has no gaps: injured skull and legs
            // take places 0 and 1.
            ++j;
        }
    } else {
        engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, shown);
        // Level 1 becomes version 0, the window without a choice, and level 2 becomes version 1,
        // where the player picks the scenario. Gender 1 selects the male picture and wording.
        DrawSuccessNext(ProfileManager::levelSolved - 1, ProfileManager::gender == 1, shown);
    }

    if (inReplay) {
        const glm::vec2 c = ResultsOverlay::ReplayCentre(H);
        Utility::DrawQuadTexture(c.x, c.y, ResultsOverlay::ReplayWidth(H), Raw(replay), ResultsOverlay::replayAlpha,
                                 ResultsOverlay::replayRatio);
    }
}

void GameManager::DrawOverlayPanel(float W, float H) {
    lowGuiSlider = ResultsOverlay::PanelSlide(isCrashed, damageNumber, crashFader.GetCosValue(), showDamage.GetCosValue());
    const float s = std::clamp(lowGuiSlider, 0.0f, 1.0f);
    Utility::DrawClampedTexture(ResultsOverlay::PanelRect(W, H, s), Utility::VerticalClamp::Down,
                                Utility::HorizontalClamp::Both, Raw(lowBackground));

    const int look = std::clamp(buttonSel, 0, 1);
    const engine::Texture* image = isCrashed ? Raw(buttonReset[look]) : Raw(buttonCrash[look]);
    const glm::vec2 centre = ResultsOverlay::ButtonCentre(W, H, s);
    const engine::Rect button = NamedQuad("CRASH", centre.x, centre.y, ResultsOverlay::ButtonSize(H), image,
                                          ResultsOverlay::buttonAlpha, 1.0f);
    // The held state, not the moment of the press: a finger that slides onto
    // the button still starts it; buttonSel keeps a held one from starting twice.
    if (button.Contains(mousePos) && MainScreen::allowInteraction && engine::Input::GetMouseButton(0) &&
        RagDollGUI::selected == RagDollGUI::SelectedPart::None && buttonSel != 1 &&
        !CameraManager::cameraFader.IsFading()) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        buttonSel = 1;
        StartSequence(isCrashed ? ResetAnimation() : CrashAnimation());
    }

    const float k = std::clamp(2.0f * crashFader.GetCosValue(), 0.0f, 1.0f);
    const glm::vec2 p = ResultsOverlay::PlaneCentre(W, H, k);
    planeWidth = p.x;
    planeHeight = p.y;
    Utility::DrawQuadTexture(planeWidth, planeHeight, ResultsOverlay::PlaneSize(H),
                             Raw(crashFader.GetValue() > 0.5f ? plane[1] : plane[0]), ResultsOverlay::buttonAlpha, 1.0f);
}

void GameManager::DrawDamage(float posX, float posY, float dim, int i, bool /*male*/) {
    // An index outside the four regions draws nothing; it would otherwise read past titles, tips
    // and icons.
    if (i < 0 || i >= regionCount) return;
    engine::GUISkin& skin = engine::GUI::CurrentSkin();
    const ResultsOverlay::DamageRects r = ResultsOverlay::Damage(posX, posY, dim);
    engine::GUI::Box(r.panel, "", skin.box);

    engine::GUIStyle& label = skin.label;
    // The label style belongs to the skin and DrawSuccessNext changes it as well, so colour,
    // alignment, wrap and size are set anew before use. Hover gets the same colour, or the text
    // could change under the pointer.
    label.normal.textColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    label.hover.textColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    label.alignment = engine::TextAnchor::UpperLeft;
    label.wordWrap = false;   // the texts carry their own line breaks
    // A longer translation, or a narrow window, gets a smaller font rather
    // than text past the card's border.
    const engine::Rect titleBox{r.title.x, r.title.y, r.underline.x + r.underline.width - r.title.x, r.title.height};
    label.fontSize = r.titleFontSize;
    label.fontSize = TextFit::FontSize(titles[i], label, titleBox);
    engine::GUI::Label(r.title, titles[i], label);
    engine::GUI::DrawTexture(r.underline, Raw(blackRect));
    const engine::Rect hintBox{r.hint.x, r.hint.y, r.panel.x + r.panel.width - r.hint.x - 0.03f * dim,
                               r.panel.y + r.panel.height - r.hint.y};
    label.fontSize = r.hintFontSize;
    label.fontSize = TextFit::FontSize(tips[i], label, hintBox);
    engine::GUI::Label(r.hint, tips[i], label);
    engine::GUI::DrawTexture(r.icon, Raw(damagesSingle[i]));
}

// Draws one picture and reports a click on it. With a side of 100, the chosen one is drawn at 110
// and full alpha, the other at 100 and 0.7 of it. DrawSuccessNext must have set scenarioButtonDim
// beforehand. Testing the press and not the held state keeps a held pointer from choosing again.
bool GameManager::ScenarioChoice(std::string_view name, glm::vec2 centre, bool chosen, const engine::Texture* on,
                                 const engine::Texture* off, float alpha) {
    const float side = chosen ? scenarioButtonDim * 1.1f : scenarioButtonDim;
    const engine::Rect rect =
        NamedQuad(name, centre.x, centre.y, side, chosen ? on : off, chosen ? alpha : 0.7f * alpha, 1.0f);
    return engine::Input::GetMouseButtonDown(0) && rect.Contains(mousePos);
}

void GameManager::DrawSuccessNext(int version, bool male, float alpha) {
    // Drawing with alpha 0 would still leave a live Next button on an invisible window, so the
    // pass stops here.
    if (alpha == 0.0f) return;
    const float H = engine::GUI::ScreenHeight();
    const ResultsOverlay::SuccessRects r = ResultsOverlay::Success(H, version);
    screenPosX = r.window.x;
    screenPosY = r.window.y;
    screenDimX = r.window.width;
    screenDimY = r.window.height;
    midWinPos = screenPosX + screenDimX / 2.0f;
    ImgDim = r.picture.width;
    engine::GUISkin& skin = engine::GUI::CurrentSkin();

    skin.window.fontSize = r.windowFontSize;
    engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 0.9f * alpha);
    engine::GUI::Label(r.window, "", skin.window);

    engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
    engine::GUI::DrawTexture(r.picture, Raw(male ? goodEnd[0] : goodEnd[1]));

    engine::GUIStyle& label = skin.label;
    label.normal.textColor = ResultsOverlay::successTextColor;
    label.hover.textColor = ResultsOverlay::successTextColor;
    label.alignment = engine::TextAnchor::UpperCenter;
    label.wordWrap = false;
    label.fontSize = r.textFontSize;
    const bool choice = version >= 1;
    engine::GUI::Label(r.firstText, LanguageManager::GetStringItem("Congratulations") +
                                        LanguageManager::GetStringItem(ProfileManager::gender == 1 ? "You_Unharmed_M"
                                                                                                   : "You_Unharmed_F"),
                       label);
    engine::GUI::Label(r.secondText, LanguageManager::GetStringItem(choice ? "Select" : "TryNext"), label);

    skin.button.fontSize = r.scenarioFontSize;
    scenarioButtonDim = r.scenarioDim;
    scenarioButtonH = r.scenarioA.y - screenPosY;
    scenarioButtonDist = midWinPos - r.scenarioA.x;
    if (choice) {
        if (ScenarioChoice("ScenarioA", r.scenarioA, scenarioActivated == 0, Raw(scenarioButtons[0][0]),
                           Raw(scenarioButtons[0][1]), alpha)) {
            scenarioActivated = 0;
            SoundManager::ButtonSound(SoundManager::SoundType::Select);
        }
        if (ScenarioChoice("ScenarioB", r.scenarioB, scenarioActivated == 1, Raw(scenarioButtons[1][0]),
                           Raw(scenarioButtons[1][1]), alpha)) {
            scenarioActivated = 1;
            SoundManager::ButtonSound(SoundManager::SoundType::Select);
        }
    } else {
        // These two don't react to clicks: A is shown as done and B as chosen, and
        // scenarioActivated keeps its value.
        NamedQuad("ScenarioA", r.scenarioA.x, r.scenarioA.y, scenarioButtonDim, Raw(scenarioButtons[0][2]),
                  0.7f * alpha, 1.0f);
        NamedQuad("ScenarioB", r.scenarioB.x, r.scenarioB.y, scenarioButtonDim * 1.1f, Raw(scenarioButtons[1][0]),
                  alpha, 1.0f);
    }

    skin.button.fontSize = r.nextFontSize;
    engine::GUI::SetNextControlName("NEXT");
    // The button call stands first so that it is drawn even after the click; with changingScene in
    // front, the short circuit would make it vanish during the one-second wait. changingScene then
    // stops further clicks from starting a second load.
    if (engine::GUI::Button(r.next, LanguageManager::GetStringItem("Button_Next"), skin.button) && !changingScene) {
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
        MainScreen::allowInteraction = false;
        if (version == 0) MainScreen::menuState = MainScreen::MenuState::Presentation;
        changingScene = true;
        StartSequence(LoadLevelAnimation(ResultsOverlay::NextScene(version, scenarioActivated, ProfileManager::gender)));
    }
}
