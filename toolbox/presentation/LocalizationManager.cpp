/*
 * Loads semicolon-separated text files into one static table and answers lookups by key and
 * language. The table is built on first use: files are read in path order, split into rows and
 * cells, and each cell is added under its key and the language of its column. A lookup for the
 * current language first settles which language that is, which itself needs the table, since a
 * language without any cell gives way to English. The table, the sorted key list and the fallback
 * language are shared by all callers until Reset.
 */
#include "toolbox/presentation/LocalizationManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace ostrane::toolbox {

namespace {

// Gives one part more than there are separators and keeps empty parts: "a;;b" becomes "a", "",
// "b", and an empty text gives one empty part. Callers rely on this when they read the first part,
// or the first two after finding a separator.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The search resumes behind the inserted text, so a replacement is not scanned again. from must
// not be empty, since an empty pattern matches at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// --- Transcription ---------------------------------------------------------------

bool LocalizationManager::Transcription::AddSentence(SystemLanguage language, const std::string& text) {
    // A linear search is enough for a handful of languages per key. The first text stays; a second
    // one for the same language is refused.
    for (const auto& [l, t] : sentence)
        if (l == language) return false;
    sentence.emplace_back(language, text);
    return true;
}

std::string LocalizationManager::Transcription::GetSentence(SystemLanguage language) const {
    for (const auto& [l, t] : sentence)
        if (l == language) return t;
    // The first miss on any key fixes the fallback language for all keys until Reset, which is why
    // these fields are static and can change in a const method. With three or more texts it is the
    // second language of that key, otherwise English: texts in English, Italian and German make it
    // Italian.
    if (!defaultLanguageSetted) {
        defaultLanguage = sentence.size() > 2 ? sentence[1].first : SystemLanguage::English;
        defaultLanguageSetted = true;
    }
    for (const auto& [l, t] : sentence)
        if (l == defaultLanguage) return t;
    // Reached when the key has neither the wanted language nor the fallback.
    return "";
}

bool LocalizationManager::Transcription::ContainsText(const std::string& text) const {
    return std::any_of(sentence.begin(), sentence.end(), [&](const auto& s) { return s.second == text; });
}

// --- TranscriptionDictionary -------------------------------------------------------

void LocalizationManager::TranscriptionDictionary::Clear() {
    map.clear();
    order.clear();
}

// Unknown is 43, one past the last index of the array, so the range test must come before the
// read.
bool LocalizationManager::TranscriptionDictionary::HaveLanguage(SystemLanguage language) const {
    const auto i = static_cast<std::int32_t>(language);
    return i >= 0 && i < static_cast<std::int32_t>(languageCount) && availableLanguages[static_cast<std::size_t>(i)];
}

std::optional<std::vector<std::string>> LocalizationManager::TranscriptionDictionary::idList() const {
    if (!created) return std::nullopt;
    return order;
}

// Keeps map and order in step: a new key enters both, so order can list the keys by insertion
// while map finds them quickly. GetId depends on this when it calls map.at.
bool LocalizationManager::TranscriptionDictionary::AddTranscription(const std::string& key, SystemLanguage language,
                                                                    const std::string& text) {
    // Returns true although nothing is stored, so that AppendTranscriptions does not report a
    // duplicate as well.
    if (key.empty()) {
        engine::Log::Info("Id not defined.");
        return true;
    }
    created = true;
    const auto i = static_cast<std::int32_t>(language);
    if (i < 0 || i >= static_cast<std::int32_t>(languageCount)) return false;
    // One cell in any key is enough to make a language selectable in settedLanguage.
    availableLanguages[static_cast<std::size_t>(i)] = true;
    auto it = map.find(key);
    if (it == map.end()) {
        it = map.emplace(key, Transcription{}).first;
        order.push_back(key);
    }
    return it->second.AddSentence(language, text);
}

bool LocalizationManager::TranscriptionDictionary::Exist(const std::string& key) const { return map.count(key) > 0; }

// The pointer stays good while other keys are added, because unordered_map does not move its
// elements, but not after Clear or a reload.
const LocalizationManager::Transcription* LocalizationManager::TranscriptionDictionary::Find(
    const std::string& key) const {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Chinese variants are looked up as Chinese. GetSentence already falls back when the language is
// absent; the second call for English covers a cell that exists but is blank.
std::string LocalizationManager::TranscriptionDictionary::GetTranscription(const std::string& key,
                                                                           SystemLanguage language) {
    if (const Transcription* t = key.empty() ? nullptr : Find(key)) {
        std::string s = t->GetSentence(CollapseLanguages(language));
        if (!s.empty()) return s;
        return t->GetSentence(SystemLanguage::English);
    }
    // Only the first failed lookup of a table is logged, so further missing keys pass silently.
    if (!warningGiven) {
        warningGiven = true;
        engine::Log::Warning("Cannot find \"" + key + "\" transcription");
    }
    return "";
}

// Compares whole texts in every language. When several keys share a text, the one added first is
// returned.
std::optional<std::string> LocalizationManager::TranscriptionDictionary::GetId(const std::string& text) const {
    for (const std::string& key : order)
        if (map.at(key).ContainsText(text)) return key;
    return std::nullopt;
}

// --- The current language ------------------------------------------------------------

SystemLanguage LocalizationManager::CollapseLanguages(SystemLanguage language) {
    return language == SystemLanguage::ChineseSimplified || language == SystemLanguage::ChineseTraditional
               ? SystemLanguage::Chinese
               : language;
}

SystemLanguage LocalizationManager::currentSystemLanguage() {
    return CollapseLanguages(LocalizationLanguage::Device());
}

// Availability is checked on each call, not when the language is set, so a forced language takes
// effect once the table has a cell for it. A device language of Unknown ends as English here.
SystemLanguage LocalizationManager::settedLanguage() {
    TranscriptionDictionary& table = transcriptionDictionary();
    const SystemLanguage wanted = useSettedLanguage ? m_settedLanguage : currentSystemLanguage();
    return table.HaveLanguage(wanted) ? wanted : SystemLanguage::English;
}

void LocalizationManager::SetSettedLanguage(SystemLanguage language) {
    m_settedLanguage = CollapseLanguages(language);
    useSettedLanguage = true;
}

// Only Italian and German have their own code; a current language of French, for example, still
// gives "en".
std::string LocalizationManager::settedLanguageString() {
    switch (settedLanguage()) {
    case SystemLanguage::Italian: return "it";
    case SystemLanguage::German: return "de";
    default: return "en";
    }
}

// --- The table -------------------------------------------------------------------------

LocalizationManager::TranscriptionDictionary& LocalizationManager::transcriptionDictionary() {
    if (!m_transcriptionDictionary) InitializeLocalizationData(false);
    // Storing an empty table also stops later calls from reading the folder and logging the
    // warning again.
    if (!m_transcriptionDictionary) m_transcriptionDictionary.emplace();   // no files: an empty table
    return *m_transcriptionDictionary;
}

// Built once and kept until Reset. Stored keys are never empty, so the blank entry put in front
// after sorting is the only one.
const std::vector<std::string>& LocalizationManager::idList() {
    if (!m_idList) {
        std::vector<std::string> keys = transcriptionDictionary().idList().value_or(std::vector<std::string>{});
        std::sort(keys.begin(), keys.end());
        keys.insert(keys.begin(), "");
        m_idList = std::move(keys);
    }
    return *m_idList;
}

// Without force an existing table is kept, even an empty one. A forced reload empties the old
// table first, so its keys are gone even when no files are found.
void LocalizationManager::InitializeLocalizationData(bool force) {
    if (m_transcriptionDictionary && !force) return;
    if (m_transcriptionDictionary) m_transcriptionDictionary->Clear();
    std::vector<TranscriptionFile> files = ReadLocalizationFiles();
    if (files.empty()) {
        engine::Log::Warning(
            "Cannot find transcriptions file, you must insert files into Resources/Localization folder.");
        return;
    }
    m_transcriptionDictionary = LoadTranscriptions(files);
}

// A missing folder gives an empty list, while a file that cannot be opened stays in the list
// without text, so that AppendTranscriptions can log it.
std::vector<LocalizationManager::TranscriptionFile> LocalizationManager::ReadLocalizationFiles() {
    std::vector<TranscriptionFile> files;
    const std::filesystem::path folder = engine::Resources::Root() / "Localization";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return files;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) paths.push_back(entry.path());
    // Directory iteration has no defined order. Sorting makes it predictable which file wins when
    // two define the same key and language.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        TranscriptionFile f{p.stem().string(), std::nullopt};
        std::ifstream in(p, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            f.text = s.str();
        }
        files.push_back(std::move(f));
    }
    return files;
}

bool LocalizationManager::Exist(const std::string& key) { return transcriptionDictionary().Exist(key); }

// Turns the two characters backslash and n into a line break; the overload with a language returns
// the text as stored.
std::string LocalizationManager::GetTranscription(const std::string& key) {
    return ReplaceAll(GetTranscription(key, settedLanguage()), "\\n", "\n");
}

std::string LocalizationManager::GetTranscription(const std::string& key, SystemLanguage language) {
    return transcriptionDictionary().GetTranscription(key, language);
}

std::optional<std::string> LocalizationManager::GetId(const std::string& text) {
    return transcriptionDictionary().GetId(text);
}

LocalizationManager::TranscriptionDictionary LocalizationManager::LoadTranscriptions(
    const std::vector<TranscriptionFile>& list) {
    TranscriptionDictionary table;
    // The result of each file is ignored, so a bad file does not keep the others from loading.
    for (const TranscriptionFile& f : list) AppendTranscriptions(table, f);
    return table;
}

bool LocalizationManager::AppendTranscriptions(TranscriptionDictionary& table, const TranscriptionFile& file) {
    if (!file.text) {
        engine::Log::Error("File not found.");
        return false;
    }
    if (file.text->empty()) {
        engine::Log::Error("Epty file.");
        return false;
    }
    const std::vector<std::string> lines = Split(*file.text, '\n');
    // The header keeps an entry for each column, group and key included, so header[c] is the
    // language of cols[c]. Those first two usually parse as Unknown and are not read.
    const std::vector<SystemLanguage> header = ExtractLanguages(lines[0]);
    if (lines.size() < 2) return true;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // Skips blank lines, such as the one after a final line break, and guarantees that cols
        // has at least two parts for the key.
        if (line.find(VALUES_SEPARER) == std::string::npos) continue;
        const std::vector<std::string> cols = Split(line, VALUES_SEPARER);
        // "menu;play;Play" is stored under "menu/play", and ";play;Play" under "play".
        const std::string key = cols[0].empty() ? cols[1] : cols[0] + "/" + cols[1];
        if (cols.size() <= 2) continue;
        for (std::size_t c = 2; c < cols.size(); ++c) {
            std::string text = cols[c];
            // With Windows line ends the last cell of a row still carries the carriage return:
            // "Play\r" becomes "Play". The header needs no such step because FromName trims.
            if (text.find('\r') != std::string::npos) text.pop_back();
            // The tests run left to right, so header is not read past its end. A cell beyond the
            // header or under an unrecognised language is also not added and logs the same message
            // as a duplicate.
            const bool added = c < header.size() && header[c] != SystemLanguage::Unknown &&
                               table.AddTranscription(key, header[c], text);
            if (!added)
                engine::Log::Error("Duplicate key error. Key " + key + " in file " + file.name + " is already loaded.");
        }
    }
    return true;
}

std::vector<SystemLanguage> LocalizationManager::ExtractLanguages(const std::string& languagesString) {
    std::vector<SystemLanguage> codes;
    for (const std::string& name : Split(languagesString, VALUES_SEPARER))
        codes.push_back(LocalizationLanguage::FromName(name));
    return codes;
}

// Gives the part behind the last slash: "menu/play" becomes "play", and a key without a group
// comes back whole.
std::string LocalizationManager::ExtractId(const std::string& key) {
    if (key.empty()) return "";
    const std::size_t at = key.find_last_of('/');
    return at == std::string::npos ? key : key.substr(at + 1);
}

bool LocalizationManager::AddLocalization(const std::string& file, const std::string& group, const std::string& key,
                                          const std::vector<std::string>& texts) {
    std::string row = group + VALUES_SEPARER + key;
    for (const std::string& t : texts) row += VALUES_SEPARER + t;
    // Truncation discards what the file held before. A failed open leaves the stream in a failed
    // state, so the test after the write catches that too.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << row << '\n';
    if (!out) {
        engine::Log::Error("Localization row could not be written to " + file);
        return false;
    }
    return true;
}

// The next lookup reads the files again. The Afrikaans value has no effect while useSettedLanguage
// is false.
void LocalizationManager::Reset() {
    m_transcriptionDictionary.reset();
    m_idList.reset();
    useSettedLanguage = false;
    m_settedLanguage = SystemLanguage::Afrikaans;
    Transcription::defaultLanguage = SystemLanguage::English;
    Transcription::defaultLanguageSetted = false;
}

} // namespace ostrane::toolbox
