#pragma once
// ---------------------------------------------------------------------------
// SpeechClipGenerator: records the game's spoken texts (the scenario
// presentations and the help messages) in English and Italian as clips of
// the content folder, named the way TextToSpeech looks for them:
// Speeches/<enus|itIT>/<MD5 of the cleaned text>.wav. Run at build time
// (altuvo-speech-clips CONTENT_DIR), so a player without any network hears
// recorded speech; the voice is espeak-ng's, as the local speech service's.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <string>
#include <vector>

class SpeechClipGenerator {
public:
    // The text keys of the game's table that are spoken.
    static const std::vector<std::string>& NarratedKeys();
    // Writes every clip under contentDir; returns the number written, -1 on a failure (logged).
    static int Generate(const std::filesystem::path& contentDir);
};
