/*
 * Ties the speech and localisation component classes to the type names and field names under which
 * the registry knows them. The strings are the outward names and are independent of the C++
 * members, so a member can be renamed freely, while changing a string breaks the data that uses
 * it. Members without a Field call have to be set from code.
 */
#include "toolbox/speech/SpeechComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "toolbox/presentation/ForceLanguage.h"
#include "toolbox/presentation/LocalizeText.h"
#include "toolbox/presentation/PreloadLocalizationData.h"
#include "toolbox/speech/AzureLocalTTSGenerator.h"
#include "toolbox/speech/MessageSequencer.h"
#include "toolbox/speech/SpeechManager.h"
#include "toolbox/speech/SubtitleManager.h"
#include "toolbox/speech/TextToSpeech.h"

namespace ostrane::toolbox {

void RegisterSpeechComponents() {
    using engine::ComponentRegistry;
    // Region and key are left out because SpeechManager::Awake overwrites them from
    // SpeechSettings.
    ComponentRegistry::Type<ostrane::SpeechManager>("SpeechManager")
        .Field("voiceName", &ostrane::SpeechManager::voiceName)
        .Field("selectedVoice", &ostrane::SpeechManager::selectedVoice)
        .Field("rate", &ostrane::SpeechManager::rate)
        .Field("pitch", &ostrane::SpeechManager::pitch);
    ComponentRegistry::Type<TextToSpeech>("TextToSpeech")
        .Field("useVoice", &TextToSpeech::m_useVoice)
        .Field("preferLocal", &TextToSpeech::m_preferLocal)
        .Field("useLocalizetionManagerLanguage", &TextToSpeech::useLocalizetionManagerLanguage)
        .Field("language", &TextToSpeech::m_language);
    // These members are inherited, so &MessageSequencer::m_useVoice has the type bool
    // TextToSpeech::*. Naming the field type explicitly lets the pointer convert to a
    // MessageSequencer member instead of the base class being deduced from it.
    ComponentRegistry::Type<MessageSequencer>("MessageSequencer")
        .Field<bool>("useVoice", &MessageSequencer::m_useVoice)
        .Field<bool>("preferLocal", &MessageSequencer::m_preferLocal)
        .Field<bool>("useLocalizetionManagerLanguage", &MessageSequencer::useLocalizetionManagerLanguage)
        .Field<SystemLanguage>("language", &MessageSequencer::m_language);
    ComponentRegistry::Type<ostrane::SubtitleManager>("SubtitleManager")
        .Field("maxCharactersNum", &ostrane::SubtitleManager::m_maxCharactersNum)
        .Field("showSubtitles", &ostrane::SubtitleManager::m_showSubtitles);
    // The text blocks and outputRoot are not among the fields, so code has to fill them before
    // TextGenerate is of use.
    ComponentRegistry::Type<tts::AzureLocalTTSGenerator>("AzureLocalTTSGenerator")
        .Field("onlyIfAbsent", &tts::AzureLocalTTSGenerator::onlyIfAbsent)
        .Field("callsDelay", &tts::AzureLocalTTSGenerator::callsDelay)
        .Field("useHash", &tts::AzureLocalTTSGenerator::useHash)
        .Field("useSubject", &tts::AzureLocalTTSGenerator::useSubject)
        .Field("useCode", &tts::AzureLocalTTSGenerator::useCode);
    ComponentRegistry::Type<LocalizeText>("LocalizeText")
        .Field("setCustomString", &LocalizeText::setCustomString)
        .Field("useOverlay", &LocalizeText::useOverlay)
        .Field("localizationId", &LocalizeText::localizationId);
    ComponentRegistry::Type<PreloadLocalizationData>("PreloadLocalizationData");
    ComponentRegistry::Type<ForceLanguage>("ForceLanguage")
        .Field("enableOnBuild", &ForceLanguage::enableOnBuild)
        .Field("systemLanguage", &ForceLanguage::systemLanguage);
}

} // namespace ostrane::toolbox
