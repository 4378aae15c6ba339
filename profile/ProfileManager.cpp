#include "profile/ProfileManager.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "menu/LanguageManager.h"

namespace {

using DeviceLanguage = ProfileManager::DeviceLanguage;

// Indexed by the enumeration's value.
constexpr const char* kLanguageNames[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
    "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German",
    "Greek", "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean",
    "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian",
    "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian",
    "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Hindi", "Unknown",
};
static_assert(std::size(kLanguageNames) == static_cast<std::size_t>(DeviceLanguage::Unknown) + 1);

struct CodeLanguage {
    const char* code;
    DeviceLanguage language;
};

// ISO 639-1 codes of the listed languages. The older codes "iw" and "in"
// are still reported by some systems for Hebrew and Indonesian; Norwegian
// locales usually carry "nb" or "nn" rather than "no".
constexpr CodeLanguage kCodes[] = {
    {"af", DeviceLanguage::Afrikaans},  {"ar", DeviceLanguage::Arabic},
    {"eu", DeviceLanguage::Basque},     {"be", DeviceLanguage::Belarusian},
    {"bg", DeviceLanguage::Bulgarian},  {"ca", DeviceLanguage::Catalan},
    {"zh", DeviceLanguage::Chinese},    {"cs", DeviceLanguage::Czech},
    {"da", DeviceLanguage::Danish},     {"nl", DeviceLanguage::Dutch},
    {"en", DeviceLanguage::English},    {"et", DeviceLanguage::Estonian},
    {"fo", DeviceLanguage::Faroese},    {"fi", DeviceLanguage::Finnish},
    {"fr", DeviceLanguage::French},     {"de", DeviceLanguage::German},
    {"el", DeviceLanguage::Greek},      {"he", DeviceLanguage::Hebrew},
    {"iw", DeviceLanguage::Hebrew},     {"hu", DeviceLanguage::Hungarian},
    {"is", DeviceLanguage::Icelandic},  {"id", DeviceLanguage::Indonesian},
    {"in", DeviceLanguage::Indonesian}, {"it", DeviceLanguage::Italian},
    {"ja", DeviceLanguage::Japanese},   {"ko", DeviceLanguage::Korean},
    {"lv", DeviceLanguage::Latvian},    {"lt", DeviceLanguage::Lithuanian},
    {"no", DeviceLanguage::Norwegian},  {"nb", DeviceLanguage::Norwegian},
    {"nn", DeviceLanguage::Norwegian},  {"pl", DeviceLanguage::Polish},
    {"pt", DeviceLanguage::Portuguese}, {"ro", DeviceLanguage::Romanian},
    {"ru", DeviceLanguage::Russian},    {"sh", DeviceLanguage::SerboCroatian},
    {"sk", DeviceLanguage::Slovak},     {"sl", DeviceLanguage::Slovenian},
    {"es", DeviceLanguage::Spanish},    {"sv", DeviceLanguage::Swedish},
    {"th", DeviceLanguage::Thai},       {"tr", DeviceLanguage::Turkish},
    {"uk", DeviceLanguage::Ukrainian},  {"vi", DeviceLanguage::Vietnamese},
    {"hi", DeviceLanguage::Hindi},
};

std::string ResearchUrl() {
    std::string url = engine::Settings::Get("research", "url");
    std::string script = engine::Settings::Get("research", "script");
    if (!url.empty() && url.back() == '/' && !script.empty() && script.front() == '/') url.pop_back();
    return url + script;
}

} // namespace

// --- Profile store ------------------------------------------------------------

std::string ProfileManager::Version() { return engine::Platform::VersionString(); }

bool ProfileManager::GetLocalProfile() {
    gender = engine::Prefs::GetInt("Gender", -1);
    age = engine::Prefs::GetInt("Age", -1);
    flight = engine::Prefs::GetInt("Flight", -1);
    levelSolved = engine::Prefs::GetInt("LevelSolved", 0);
    downIndex = engine::Prefs::GetInt("downIndex", 0);
    upIndex = engine::Prefs::GetInt("upIndex", 0);
    // Backlog numbers are never reused: a stored line below downIndex has
    // been taken, so the next one must not land there.
    if (upIndex < downIndex) upIndex = downIndex;
    timer = engine::Prefs::GetFloat("timer", 0.0f);

    if (gender != -1) profileUploadAtStart = StartSequence(SaveProfile());
    return gender == -1;
}

void ProfileManager::SaveLocalProfile() {
    if (gender == -1) return;
    engine::Prefs::SetInt("Gender", gender);
    engine::Prefs::SetInt("Age", age);
    engine::Prefs::SetInt("Flight", flight);
    engine::Prefs::SetInt("LevelSolved", levelSolved);
    engine::Prefs::SetInt("downIndex", downIndex);
    engine::Prefs::SetInt("upIndex", upIndex);
    engine::Prefs::SetFloat("timer", timer);
    // The values stay pending in the store and go out with the next save.
    if (!engine::Prefs::Save()) engine::Log::Warning("ProfileManager: the profile could not be written to disk yet");
}

void ProfileManager::ClearLocalProfile() {
    engine::Prefs::DeleteAll();
    if (!engine::Prefs::Save()) engine::Log::Warning("ProfileManager: clearing the preferences store did not reach the disk");
}

// --- Device language ------------------------------------------------------------

ProfileManager::DeviceLanguage ProfileManager::GetApplicationSystemLanguage() {
    return DeviceLanguageFromCode(engine::Platform::LanguageCode());
}

ProfileManager::DeviceLanguage ProfileManager::DeviceLanguageFromCode(std::string_view code) {
    std::string lower(code);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const CodeLanguage& c : kCodes)
        if (lower == c.code) return c.language;
    return DeviceLanguage::Unknown;
}

const char* ProfileManager::DeviceLanguageName(DeviceLanguage language) {
    const auto i = static_cast<std::int32_t>(language);
    if (i < 0 || i > static_cast<std::int32_t>(DeviceLanguage::Unknown)) return "Unknown";
    return kLanguageNames[i];
}

float ProfileManager::ComputeRatio(int width, int height) {
    if (width <= 0 || height <= 0) return 0.0f;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    return std::clamp((aspect - 1.33f) / (1.5f - 1.33f), 0.0f, 1.0f);
}

// --- Research log and server exchange ---------------------------------------------

void ProfileManager::SaveLog(LogType /*logType*/, const std::string& /*data*/) {
    // Filled by the research log: session gate, line, backlog append, immediate send.
}

engine::Sequence ProfileManager::SaveProfile() {
    // Filled by the server exchange: the profile upload.
    co_return;
}

engine::Sequence ProfileManager::SaveLogNow(std::string /*toSave*/) {
    // Filled by the server exchange: the immediate send of a new line.
    co_return;
}

engine::Sequence ProfileManager::TestPHP() {
    // Filled by the server exchange: the start-up probe of the research server.
    co_return;
}

void ProfileManager::OpenFacebookPage() {
    // Filled by the server exchange: opens the research team's page.
}

void ProfileManager::SendFeedback() {
    // Filled by the server exchange: opens the feedback link.
}

void ProfileManager::CalculateTimestamp() {
    // Filled by the research log: sets timeStamp from the local clock.
}

// --- Lifecycle -----------------------------------------------------------------

void ProfileManager::Awake() {
    if (instance != nullptr && instance != this) {
        // A second copy (the first scene loaded again) would reload the profile
        // over newer values in memory and run the per-frame backlog work twice.
        engine::Log::Info("ProfileManager: another profile object is live; this copy stays idle");
        enabled = false;
        return;
    }
    instance = this;

    idSetting = engine::Settings::Get("research", "token");
    databaseUrl = ResearchUrl();

    if (!engine::Platform::isEditor && GetApplicationSystemLanguage() == DeviceLanguage::Italian)
        LanguageManager::gameLanguage = LanguageManager::Language::IT;

    if (clearProfile && engine::Platform::isEditor) ClearLocalProfile();

    userID = prefix + engine::Platform::InstallationId();
    CalculateTimestamp();
    GetLocalProfile();
}

void ProfileManager::Start() {
    if (instance != this) return;
    node->DontDestroyOnLoad();
    sessionTime = static_cast<float>(engine::Time::time);
    SaveLog(LogType::START, "");
    enableSend = true;
    StartSequence(TestPHP());
}

void ProfileManager::Update() {
    // A minimised window can report an empty size: keep the last shape then.
    const int width = engine::Input::screenWidth;
    const int height = engine::Input::screenHeight;
    if (width > 0 && height > 0) ratio = ComputeRatio(width, height);
    isInternet = engine::Network::IsReachable();
    // The rest of the per-frame work (owed profile upload, timestamp, backlog
    // feed) follows here, in that order, with the research log.
}

void ProfileManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
