#pragma once
// ---------------------------------------------------------------------------
// Narrator: speaks the menu's briefings for players who want them read out.
// With narration on, the scenario's presentation screen and each help
// message are spoken from the recorded clips (Speeches/, made at build
// time) in the menu's language by a MessageSequencer, and the spoken line
// shows as subtitles at the bottom of the screen. Narration is the
// preference "SpeechNarration" (1 on, 0 off) once the player has used the
// switch on the information screen, and the setting [speech] narration
// before that (off by default).
//
// The narrator only watches the menu's state; it changes nothing of the
// menu's flow, timing or research lines. It lives on a child node of the
// menu object, with its own audio source.
// ---------------------------------------------------------------------------
#include <string>

#include "engine/core/Component.h"

namespace ostrane {
class SubtitleManager;
}
namespace ostrane::toolbox {
class MessageSequencer;
}

class Narrator : public engine::Component {
public:
    static constexpr const char* preferenceKey = "SpeechNarration";

    static bool Enabled();
    static void SetEnabled(bool on);
    // The information screen's switch: a button named "Narration" at the
    // top right; a press flips narration.
    static void Toggle();

    // What is being spoken: a key of the menu's text table, or "".
    const std::string& SpeakingKey() const { return speakingKey; }
    ostrane::toolbox::MessageSequencer* sequencer = nullptr;
    ostrane::SubtitleManager* subtitles = nullptr;

    // Adds a narrator to the menu object (on a child node of its own).
    static Narrator* AttachTo(engine::Node& menuNode);

    void Awake() override;
    void Update() override;

private:
    void Say(const std::string& key);
    void Quiet();
    // The text key that should be spoken now, "" for none.
    static std::string WantedKey(int helpMessages);

    std::string speakingKey;
    std::string presentationKey;   // the presentation being shown, "" when none
    int lastHelp = 0;
};
