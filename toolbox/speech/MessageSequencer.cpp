/*
 * Keeps one message being spoken and one waiting, and estimates speaking time from the text.
 * GiveMessage only fills the two slots; CheckTalkQueue starts the talk, and GiveFeedbackAnim frees
 * the slot when the time is up.
 */
#include "toolbox/speech/MessageSequencer.h"

namespace ostrane::toolbox {

float MessageSequencer::Duration(const std::string& message) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes are skipped: "né" is three bytes but two characters, so 0.14 s.
    for (const char c : message)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<float>(characters) * CHARACTER_DURATION;
}

void MessageSequencer::CheckTalkQueue() {
    if (actualMessage.empty() && !nextMessageToGive.empty()) {
        actualMessage = nextMessageToGive;
        nextMessageToGive.clear();
    }
    if (!inTalk && !actualMessage.empty()) {
        // After a cut the old sequence is still waiting; left running, it would later clear the
        // new message.
        if (talk != 0) StopSequence(talk);
        talk = StartSequence(GiveFeedbackAnim(actualMessage, false));
    }
}

engine::Sequence MessageSequencer::GiveFeedbackAnim(std::string message, bool) {
    inTalk = true;
    Speak(message, 1.0f);
    co_await engine::WaitForSeconds(Duration(message));
    inTalk = false;
    actualMessage.clear();
}

float MessageSequencer::GiveMessage(const std::string& message, bool allowRepetition, bool stopCurrentMessage) {
    // When idle, this starts the waiting message before the new one can overwrite it.
    CheckTalkQueue();
    if (!allowRepetition && message == actualMessage) return 0.0f;
    nextMessageToGive = message;
    if (stopCurrentMessage) {
        inTalk = false;
        actualMessage = message;
        nextMessageToGive.clear();
    }
    return Duration(message);
}

void MessageSequencer::Stop() {
    Silence();
    if (talk != 0) StopSequence(talk);
    talk = 0;
    inTalk = false;
    actualMessage.clear();
    nextMessageToGive.clear();
}

} // namespace ostrane::toolbox
