/*
 * Finds a text key's recorded clip through TextToSpeech, with the language fixed to English.
 */
#include "toolbox/speech/LipSyncRetriever.h"

#include "toolbox/speech/TextToSpeech.h"

namespace ostrane::toolbox {

std::shared_ptr<engine::AudioClip> LipSyncRetriever::GetAudioData(const std::string& key) {
    return TextToSpeech::GetLocalClipByKey(key, SystemLanguage::English);
}

} // namespace ostrane::toolbox
