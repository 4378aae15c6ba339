#pragma once
// ---------------------------------------------------------------------------
// LocalizationManager: the toolkit's table of texts by key and language,
// read from the semicolon-separated transcription files of the content
// folder "Localization/" (every file there, in name order). It answers with
// the text of a key in the current language, falling back to English, and
// decides the current language from a forced one or the device's.
//
// File format: line 0 is the header: two columns above group and key, then
// one language name per column ("English", "Italian", or a decimal code).
// Every further line is group;key;text;text... The key of a row is
// "group/key", or "key" when the group is empty. "\n" (backslash, n) in a
// text stands for a line break in GetTranscription(key). The first file
// that gives a key a text in a language wins; later duplicates are logged
// and skipped.
//
// Main thread only. Nothing here throws towards the caller: every problem
// is logged and the lookup gives "".
// ---------------------------------------------------------------------------
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolbox/presentation/LocalizationLanguage.h"

namespace ostrane::toolbox {

class LocalizationManager {
public:
    static constexpr char VALUES_SEPARER = ';';
    static constexpr const char* RESOURCES_LOCALIZATION_PATH = "Localization/";

    // The texts of one key, in the order their languages were added.
    class Transcription {
    public:
        std::vector<std::pair<SystemLanguage, std::string>> sentence;
        static inline SystemLanguage defaultLanguage = SystemLanguage::English;
        static inline bool defaultLanguageSetted = false;

        // False when the language already has a text.
        bool AddSentence(SystemLanguage language, const std::string& text);
        std::string GetSentence(SystemLanguage language) const;
        bool ContainsText(const std::string& text) const;
    };

    // The whole table.
    class TranscriptionDictionary {
    public:
        static constexpr std::size_t languageCount = 43;   // codes 0..42
        std::array<bool, languageCount> availableLanguages{};
        bool warningGiven = false;

        void Clear();
        bool HaveLanguage(SystemLanguage language) const;
        // The keys in the order they were added; nullopt when no cell was ever added.
        std::optional<std::vector<std::string>> idList() const;
        // False when the cell cannot be added (language Unknown or out of
        // range, or the key already has a text in that language). An empty
        // key is logged ("Id not defined.") and adds nothing.
        bool AddTranscription(const std::string& key, SystemLanguage language, const std::string& text);
        bool Exist(const std::string& key) const;
        std::string GetTranscription(const std::string& key, SystemLanguage language);
        std::optional<std::string> GetId(const std::string& text) const;
        const Transcription* Find(const std::string& key) const;

    private:
        bool created = false;
        std::vector<std::string> order;
        std::unordered_map<std::string, Transcription> map;
    };

    // One transcription file: its name (for the log) and its text, nullopt
    // when it could not be read.
    struct TranscriptionFile {
        std::string name;
        std::optional<std::string> text;
    };

    // --- The current language ----------------------------------------------
    static SystemLanguage settedLanguage();
    static void SetSettedLanguage(SystemLanguage language);
    static std::string settedLanguageString();   // "it", "de" or "en"
    static SystemLanguage CollapseLanguages(SystemLanguage language);
    static SystemLanguage currentSystemLanguage();

    // --- The table ---------------------------------------------------------
    static TranscriptionDictionary& transcriptionDictionary();
    static const std::vector<std::string>& idList();
    static void InitializeLocalizationData(bool force);
    static bool Exist(const std::string& key);
    static std::string GetTranscription(const std::string& key);
    static std::string GetTranscription(const std::string& key, SystemLanguage language);
    static std::optional<std::string> GetId(const std::string& text);
    static TranscriptionDictionary LoadTranscriptions(const std::vector<TranscriptionFile>& transcriptionsFileList);
    // Appends one file; false (logged) for a missing, empty or malformed
    // file; cells added before a failure stay.
    static bool AppendTranscriptions(TranscriptionDictionary& transcriptionDictionary,
                                     const TranscriptionFile& transcriptionsFile);
    static std::vector<SystemLanguage> ExtractLanguages(const std::string& languagesString);
    static std::string ExtractId(const std::string& key);
    // Writes one row (group;key;texts...) as the whole content of file.
    static bool AddLocalization(const std::string& file, const std::string& group, const std::string& key,
                                const std::vector<std::string>& texts);
    // Every file under the content folder's Localization/, in name order.
    static std::vector<TranscriptionFile> ReadLocalizationFiles();

    // Forgets the table, the forced language and the fallback decision.
    static void Reset();

    static inline bool useSettedLanguage = false;
    static inline SystemLanguage m_settedLanguage = SystemLanguage::Afrikaans;

private:
    static inline std::optional<TranscriptionDictionary> m_transcriptionDictionary;
    static inline std::optional<std::vector<std::string>> m_idList;
};

} // namespace ostrane::toolbox
