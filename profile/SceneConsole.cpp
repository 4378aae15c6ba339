/*
 * Collects messages in class-level strings, which FixedUpdate joins into text and OnGUI draws.
 * Messages logged before a console exists are therefore kept and show up at its first physics
 * step, provided a panel is set.
 */
#include "profile/SceneConsole.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/gui/GUI.h"

namespace ostrane {

void SceneConsole::Log(const std::string& message) {
    addStr = message + "\n" + addStr;
    active = true;
}

void SceneConsole::FixedLog(const std::string& message) {
    fixedStr = message;
    active = true;
}

void SceneConsole::EditorLog(const std::string& message) { engine::Log::Info(message); }

void SceneConsole::Beep() {
    if (!instance || instance->beepClip.empty()) return;
    if (!instance->clip) instance->clip = engine::AudioClip::Load(instance->beepClip);
    // A failed load leaves clip null, so the next Beep tries again.
    if (!instance->clip) return;
    if (!instance->audioSource) {
        instance->audioSource = instance->GetNode().GetComponent<engine::AudioSource>();
        if (!instance->audioSource) instance->audioSource = instance->GetNode().AddComponent<engine::AudioSource>();
    }
    instance->audioSource->PlayOneShot(instance->clip);
}

void SceneConsole::Reset() {
    addStr.clear();
    fixedStr.clear();
    active = false;
}

void SceneConsole::Awake() {
    instance = this;
    // Hides the panel even if messages are waiting; FixedUpdate shows it again.
    if (panel) panel->SetActive(false);
}

void SceneConsole::FixedUpdate() {
    if (!active || !panel) return;
    panel->SetActive(true);
    text = fixedStr + "\n-------\n" + addStr;
}

void SceneConsole::OnGUI() {
    if (!panel || !panel->ActiveInHierarchy() || text.empty()) return;
    const float w = engine::GUI::ScreenWidth(), h = engine::GUI::ScreenHeight();
    // The z and w of textRect are width and height: on a screen 1000 wide, x 0.02 and z 0.45 give
    // 20 and 450.
    const engine::Rect r{textRect.x * w, textRect.y * h, textRect.z * w, textRect.w * h};
    engine::GUI::Box(r, "");
    engine::GUI::SetNextControlName("SceneConsole");
    engine::GUI::Label(r, text);
}

void SceneConsole::OnDestroy() {
    // A newer console may have taken over instance; its pointer must survive this one's end.
    if (instance == this) instance = nullptr;
}

} // namespace ostrane
