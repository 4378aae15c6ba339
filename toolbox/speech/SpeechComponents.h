#pragma once
// Registers the speech and localisation component types (SpeechManager,
// TextToSpeech, MessageSequencer, SubtitleManager, AzureLocalTTSGenerator,
// LocalizeText, PreloadLocalizationData, ForceLanguage) so scene files can
// create them. Call once at start-up.
namespace ostrane::toolbox {

void RegisterSpeechComponents();

} // namespace ostrane::toolbox
