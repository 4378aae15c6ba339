/*
 * Turns blocks of localised text into speech files. TextGenerate goes through the enabled blocks,
 * lets FillList collect their entries where asked, and Generate starts one delayed sequence per
 * entry, which hands the text to the node's SpeechManager. File names come from GenerateName both
 * when writing and when Exist looks for an earlier result, so the two places must build the same
 * path.
 */
#include "toolbox/speech/AzureLocalTTSGenerator.h"

#include <regex>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/speech/AzureVoicesList.h"
#include "toolbox/storage/Encrypter.h"

namespace ostrane::toolbox::tts {

namespace {

// The month tables are indexed by month - 1.
constexpr const char* kMonthsEn[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kMonthsIt[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                     "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
constexpr const char* kMonthsDe[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Keeps empty pieces and always returns at least one: "a$b" gives "a" and "b", "a$" gives "a" and
// "".
std::vector<std::string> SplitDollar(const std::string& t) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = t.find('$', start)) != std::string::npos; start = at + 1)
        parts.push_back(t.substr(start, at - start));
    parts.push_back(t.substr(start));
    return parts;
}

} // namespace

const ostrane::SpeechManager::AzureVoice* AzureLocalTTSGenerator::TextBlock::azureVoice() const {
    if (azureVoicesList == nullptr || selectedVoice.empty()) return nullptr;
    return azureVoicesList->GetVoice(selectedVoice);
}

std::vector<std::string> AzureLocalTTSGenerator::TextBlock::voicesList() const {
    return azureVoicesList ? azureVoicesList->voicesList() : std::vector<std::string>{};
}

TextToSpeech::Languages AzureLocalTTSGenerator::TextBlock::language() const {
    if (const auto* v = azureVoice()) {
        // A selected voice overrides m_language. Only the first two letters of its locale count:
        // "en-GB" gives enus, and a locale other than en or de gives itIT.
        const std::string two = v->Locale.substr(0, 2);
        if (two == "en") return TextToSpeech::Languages::enus;
        if (two == "de") return TextToSpeech::Languages::deDE;
        return TextToSpeech::Languages::itIT;
    }
    return m_language;
}

void AzureLocalTTSGenerator::TextBlock::FillList() {
    // Without filters the list stays as it is, so entries put in by other means survive.
    if (containing.empty()) return;
    list.clear();
    // Generated strings go in first, with an empty code and without the date conversion and
    // cleaning applied below.
    if (stringGenerator != nullptr)
        for (const std::string& s : stringGenerator->GetStrings()) list.push_back({"", s});
    const SystemLanguage lang = TextToSpeech::GetSystemLanguage(language());
    for (const std::string& k : LocalizationManager::idList()) {
        // A key is added once for each filter it contains, not once overall.
        for (const std::string& c : containing) {
            if (k.find(c) == std::string::npos) continue;
            std::string t = LocalizationManager::GetTranscription(k, lang);
            if (convertDates) t = ConvertDates(t, language());
            if (t.find('$') != std::string::npos) {
                for (const std::string& part : SplitDollar(t)) list.push_back({k, TextToSpeech::CleanString(part)});
            } else {
                list.push_back({k, TextToSpeech::CleanString(t)});
            }
        }
    }
}

// Rewrites dates of the form dd/mm/yyyy, day first, in the words of the language: 03/04/2024
// becomes "3 aprile 2024", "3. April 2024" or "April 3, 2024". Text between matches is copied
// unchanged.
std::string AzureLocalTTSGenerator::ConvertDates(const std::string& text, TextToSpeech::Languages language) {
    static const std::regex date(R"((\d{2})/(\d{2})/(\d{4}))");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), date);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out += text.substr(last, static_cast<std::size_t>(m.position()) - last);
        // Moved past the match before the range check, so the next copy starts behind it in either
        // case.
        last = static_cast<std::size_t>(m.position() + m.length());
        // The pattern guarantees two digits, so stoi cannot throw here; it also drops the leading
        // zero of the day.
        const int day = std::stoi(m[1].str()), month = std::stoi(m[2].str());
        const std::string year = m[3].str();
        if (day < 1 || day > 31 || month < 1 || month > 12) {
            engine::Log::Warning("Wrong Format: " + m.str());
            continue;
        }
        const std::string d = std::to_string(day);
        switch (language) {
        case TextToSpeech::Languages::itIT: out += d + " " + kMonthsIt[month - 1] + " " + year; break;
        case TextToSpeech::Languages::deDE: out += d + ". " + kMonthsDe[month - 1] + " " + year; break;
        default: out += std::string(kMonthsEn[month - 1]) + " " + d + ", " + year; break;
        }
    }
    out += text.substr(last);
    return out;
}

std::string AzureLocalTTSGenerator::StringMD5(const std::string& text) { return Encrypter::CalculateMD5(text); }

std::string AzureLocalTTSGenerator::GenerateName(const std::string& subject, const LocalizationString& entry) const {
    if (useCode) {
        std::string name = entry.code;
        for (char& c : name)
            if (c == '/') c = '_';
        return name;
    }
    // The hash follows the cleaned text, so an edited text gets a new name and Exist no longer
    // finds the old file. Without useHash the name is the first five hash characters, "_" and the
    // first 10 bytes of the raw text: "Welcome back" ends in "Welcome ba".
    std::string h = StringMD5(TextToSpeech::CleanString(entry.text));
    if (!useHash) h = h.substr(0, 5) + "_" + entry.text.substr(0, std::min<std::size_t>(10, entry.text.size()));
    return (useSubject ? subject + "_" : "") + h;
}

bool AzureLocalTTSGenerator::Exist(const std::string& subject, const LocalizationString& entry,
                                   TextToSpeech::Languages language) const {
    const std::string relative =
        std::string("Speeches/") + TextToSpeech::LanguageName(language) + "/" + GenerateName(subject, entry) + ".wav";
    // With the error code, exists returns false on a file system error instead of throwing, and
    // the entry is generated again.
    std::error_code ec;
    if (!outputRoot.empty()) return std::filesystem::exists(outputRoot / relative, ec);
    // Find takes the extension separately, so the four characters of ".wav" are cut off.
    return engine::Resources::Find(relative.substr(0, relative.size() - 4), {".wav"}).has_value();
}

void AzureLocalTTSGenerator::TextGenerate() {
    for (TextBlock& block : blocks) {
        if (!block.enabled) continue;
        if (block.autoFillList) block.FillList();
        const std::filesystem::path folder =
            (outputRoot.empty() ? engine::Resources::Root() : outputRoot) / "Speeches" /
            TextToSpeech::LanguageName(block.language());
        Generate(block, folder, callsDelay);
    }
    // Logged once everything is scheduled; delayed requests are still to come.
    engine::Log::Info("--- Finish ---");
}

void AzureLocalTTSGenerator::Generate(const TextBlock& block, const std::filesystem::path& folder, float delay) {
    float at = 0.0f;
    for (const LocalizationString& entry : block.list) {
        // Skipped entries do not use up a time slot: with a delay of 2 and the second of three
        // files present, the first starts at 0 and the third at 2 seconds.
        if (onlyIfAbsent && Exist(block.subject, entry, block.language())) continue;
        const std::string file = (folder / GenerateName(block.subject, entry)).string();
        StartSequence(SpeakLater(at, entry.text, block, file));
        ++scheduled;
        at += delay;
    }
}

// Text, block and file are taken by value because the sequence resumes after Generate has
// returned, when references into the block's list might no longer hold.
engine::Sequence AzureLocalTTSGenerator::SpeakLater(float delay, std::string text, TextBlock block, std::string file) {
    if (delay > 0.0f) co_await engine::WaitForSeconds(delay);
    auto* speech = node->GetComponent<ostrane::SpeechManager>();
    if (speech == nullptr) {
        engine::Log::Error("AzureLocalTTSGenerator: no SpeechManager on the node");
        co_return;
    }
    // A voice found in the list takes precedence; otherwise the block's voiceName is used.
    if (const auto* voice = block.azureVoice())
        speech->SpeakWithRESTAPI(text, *voice, block.pitch, block.rate, file);
    else
        speech->SpeakWithRESTAPI(text, block.voiceName, block.pitch, block.rate, file);
}

} // namespace ostrane::toolbox::tts
