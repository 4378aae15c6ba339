#pragma once
// ---------------------------------------------------------------------------
// SpeechClipGenerator: records the game's spoken texts (the scenario
// presentations and the help messages of the menu's text table, and the
// safety briefing's lines of the localisation files) in English and Italian as clips of
// the content folder, named the way TextToSpeech looks for them:
// Speeches/<enus|itIT>/<MD5 of the cleaned text>.wav. Run at build time
// (altuvo-speech-clips CONTENT_DIR), so a player without any network hears
// recorded speech; the voice is espeak-ng's, as the local speech service's.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class SpeechClipGenerator {
public:
    // The text keys of the game's table that are spoken.
    static const std::vector<std::string>& NarratedKeys();
    // The groups of the localisation files whose every line is spoken.
    static const std::vector<std::string>& SpokenGroups();
    // The spoken lines of the localisation files in localizationDir (every
    // file there, in name order), as (English, Italian) pairs; a file that
    // cannot be read is logged and left out.
    static std::vector<std::pair<std::string, std::string>> SpokenLines(const std::filesystem::path& localizationDir);
    // Writes every clip under contentDir (with the spoken lines of
    // localizationDir when it is not empty); returns the number written, -1
    // on a failure (logged).
    static int Generate(const std::filesystem::path& contentDir, const std::filesystem::path& localizationDir = {});
};
