#pragma once
// ---------------------------------------------------------------------------
// MessageSequencer: a TextToSpeech that queues its messages so they never
// talk over each other. One message is spoken at a time and at most one
// waits; a newer message replaces the waiting one. A message keeps the
// sequencer busy for 0.07 s per character (whatever the clip's length);
// the queue advances once per physics step.
//
//   sequencer->GiveMessage(text, false, false);   // after the current one
//   sequencer->GiveMessage(text, false, true);    // cuts the current one
// ---------------------------------------------------------------------------
#include <string>

#include "engine/core/Sequence.h"
#include "toolbox/speech/TextToSpeech.h"

namespace ostrane::toolbox {

class MessageSequencer : public TextToSpeech {
public:
    static constexpr float CHARACTER_DURATION = 0.07f;

    std::string actualMessage;       // being spoken
    std::string nextMessageToGive;   // waiting
    bool inTalk = false;

    // The expected duration in seconds; 0 when the message is the one being
    // spoken and repetition is not allowed.
    float GiveMessage(const std::string& message, bool allowRepetition, bool stopCurrentMessage);
    void Stop();
    void CheckTalkQueue();
    engine::Sequence GiveFeedbackAnim(std::string message, bool stopCurrentMessage);
    // Busy time of a message: its length in characters (UTF-8 code points) times 0.07 s.
    static float Duration(const std::string& message);

    void FixedUpdate() override { CheckTalkQueue(); }

private:
    engine::SequenceId talk = 0;
};

} // namespace ostrane::toolbox
