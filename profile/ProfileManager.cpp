/*
 * Keeps the player's profile in memory and in the preferences store, and sends it and the research
 * log to a server. Awake settles the address, the token and the user id before it loads the
 * profile, because loading may start an upload that uses them. An accepted event goes through
 * SaveLog into the backlog first, and SaveLogNow then offers it at once. Update calls BacklogFeed,
 * which hands stored lines one by one to SaveLogOnLine, with VerifyLog following. The feed needs
 * isInternet, termsAccepted and enableSend together; the last admits one upload at a time.
 */
#include "profile/ProfileManager.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/crypto/Crypto.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "menu/LanguageManager.h"
#include "profile/ResearchBacklog.h"
#include "profile/ResearchRecord.h"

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
// Unknown is 43, so the table needs 44 names. The check catches a missing or extra name but not
// two names in the wrong order.
static_assert(std::size(kLanguageNames) == static_cast<std::size_t>(DeviceLanguage::Unknown) + 1);

// Several codes may share one language, as the three for Norwegian do. "zh" maps to plain Chinese,
// so a lookup here does not yield ChineseSimplified or ChineseTraditional.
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

constexpr const char* kLogTypeNames[] = {
    "START", "END", "GAME", "CRASH", "TIPS", "OPEN_TERMS", "CLOSE_TERMS", "INFO", "FB_PAGE", "SEND_FEEDBACK", "BACK",
};
static_assert(std::size(kLogTypeNames) == static_cast<std::size_t>(ProfileManager::LogType::BACK) + 1);

// A form post to the research script; the token goes as the last field,
// and only in the form, never into a log line.
std::shared_ptr<engine::WebRequest> PostToServer(const char* function, const std::string& data, bool withToken) {
    // The function value tells the script what Data holds: "1" a profile record or the probe text
    // of TestPHP, "2" a log line, "3" a verification form.
    engine::WebRequest::Fields fields = {{"FunctionName", function}, {"Data", data}};
    if (withToken) fields.emplace_back("IdSetting", ProfileManager::idSetting);
    return engine::WebRequest::PostForm(ProfileManager::databaseUrl, fields);
}

// An empty error means that the request itself went through and the caller disliked the answer,
// hence the substitute text.
void LogFailure(const char* what, const engine::WebRequest& request) {
    engine::Log::Debug(std::string("research server: ") + what + ": " +
                       (request.error.empty() ? std::string("unexpected answer") : request.error));
}

ResearchRecord::DeviceFields CurrentDevice() {
    ResearchRecord::DeviceFields d;
    d.operatingSystem = engine::Platform::OperatingSystem();
    d.deviceModel = engine::Platform::DeviceModel();
    d.screenWidth = engine::Input::screenWidth;
    d.screenHeight = engine::Input::screenHeight;
    d.dpi = engine::Input::dpi;
    d.language = ProfileManager::DeviceLanguageName(ProfileManager::GetApplicationSystemLanguage());
    d.localTime = ProfileManager::LocalTimeOffset();
    return d;
}

std::string ResearchUrl() {
    std::string url = engine::Settings::Get("research", "url");
    std::string script = engine::Settings::Get("research", "script");
    // Only a doubled slash is mended: "a/" and "/b" become "a/b". With one part empty nothing is
    // removed.
    if (!url.empty() && url.back() == '/' && !script.empty() && script.front() == '/') url.pop_back();
    return url + script;
}

} // namespace

// --- Profile store ------------------------------------------------------------

std::string ProfileManager::Version() { return engine::Platform::VersionString(); }

// The -1 defaults mark unanswered questions, and gender alone decides whether a profile exists.
// Needs userID to be set already, since the SaveProfile started here uploads nothing without it.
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
    termsAccepted = engine::Prefs::GetInt(termsKey, 0) == 1;

    if (gender != -1) profileUploadAtStart = StartSequence(SaveProfile());
    return gender == -1;
}

// The gate on gender covers the backlog bounds too: before the questionnaire is answered, this
// call writes neither downIndex nor upIndex.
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

void ProfileManager::AcceptTerms() {
    if (termsAccepted) return;
    // The flag in memory changes before the write, so sending opens at once even if the disk
    // refuses; the key stays pending in the store for a later save.
    termsAccepted = true;
    engine::Prefs::SetInt(termsKey, 1);
    if (!engine::Prefs::Save()) engine::Log::Warning("ProfileManager: the acceptance of the terms could not be written to disk yet");
}

// Keys and fields are reset together, because a field left at its old value would be written back
// by the next SaveLocalProfile. With gender at -1 that method writes nothing until the
// questionnaire is answered again.
bool ProfileManager::ResetProgress() {
    for (const char* key : {"Gender", "Age", "Flight", "LevelSolved", "timer"}) engine::Prefs::DeleteKey(key);
    gender = -1;
    age = -1;
    flight = -1;
    levelSolved = 0;
    timer = 0.0f;
    return engine::Prefs::Save();
}

// --- Device language ------------------------------------------------------------

ProfileManager::DeviceLanguage ProfileManager::GetApplicationSystemLanguage() {
    return DeviceLanguageFromCode(engine::Platform::LanguageCode());
}

ProfileManager::DeviceLanguage ProfileManager::DeviceLanguageFromCode(std::string_view code) {
    std::string lower(code);
    // Lowercasing a copy makes "IT" match "it". The lambda takes unsigned char because
    // std::tolower is undefined for negative char values. The match is on the whole string, so
    // "en-US" gives Unknown.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const CodeLanguage& c : kCodes)
        if (lower == c.code) return c.language;
    return DeviceLanguage::Unknown;
}

const char* ProfileManager::DeviceLanguageName(DeviceLanguage language) {
    const auto i = static_cast<std::int32_t>(language);
    // The bounds are tested before indexing, since a cast can put a number outside the enumeration
    // into the argument.
    if (i < 0 || i > static_cast<std::int32_t>(DeviceLanguage::Unknown)) return "Unknown";
    return kLanguageNames[i];
}

const char* ProfileManager::PlatformName(engine::Platform::Kind kind) {
    switch (kind) {
    case engine::Platform::Kind::Android: return "MOBILE_AND";
    case engine::Platform::Kind::LinuxDesktop: return "DESKTOP_LINUX";
    case engine::Platform::Kind::Browser: return "WEB";
    // Leaves the switch for the shared return below, which also answers for a value outside the
    // enumeration.
    case engine::Platform::Kind::OtherDesktop: break;
    }
    return "DESKTOP_OTHER";
}

float ProfileManager::ComputeRatio(int width, int height) {
    if (width <= 0 || height <= 0) return 0.0f;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Maps the aspect from 1.33..1.5 linearly onto 0..1 and clamps the rest. 1400 by 1000 is 1.4,
    // giving 0.07 / 0.17, about 0.41; 1920 by 1080 is about 1.78 and clamps to 1.
    return std::clamp((aspect - 1.33f) / (1.5f - 1.33f), 0.0f, 1.0f);
}

// --- Research log ---------------------------------------------------------------------

void ProfileManager::SaveLog(LogType logType, const std::string& data) {
    const bool start = logType == LogType::START;
    // One comparison covers both rules: a START needs an empty sessionId, every other type a
    // filled one. A second END is therefore dropped, which lets the quit, pause and destroy paths
    // each ask for one.
    if (start != sessionId.empty()) return;

    CalculateTimestamp();
    // The id is derived from the fresh timestamp, so CalculateTimestamp has to run first; the
    // START line then already carries the new id.
    if (start) sessionId = Md5Sum(ResearchRecord::SessionSource(timeStamp, univoqueIndex, userID));

    ResearchRecord::LogLineFields fields;
    fields.type = logType;
    fields.user = userID;
    fields.timeStamp = timeStamp;
    fields.index = univoqueIndex;
    fields.sessionId = sessionId;
    fields.bundleVersion = bundleVersion;
    // Seconds since the session opened: one opened at game time 120 and closed at 150 reports 30.
    // Callers that open a session set sessionTime before they log START.
    fields.sessionLength = static_cast<float>(engine::Time::time) - sessionTime;
    fields.firstGameVersion = GameManager::firstGameVersion;
    fields.data = data;
    const std::string line = ResearchRecord::LogLine(fields);

    // Cleared only after the line is built, so that END still carries the id of the session it
    // closes.
    if (logType == LogType::END) sessionId.clear();
    // The number advances only for lines that were built, and runs 0 to 99: after 99, or from a
    // negative value, it starts again at 0.
    univoqueIndex = (univoqueIndex >= 99 || univoqueIndex < 0) ? 0 : univoqueIndex + 1;

    // The line is stored before anything is sent, so a failed or skipped send loses nothing. The
    // profile save comes after it because storing the line moves upIndex.
    AddLog(line);
    SaveLocalProfile();
    // At the end of a run no sequence can run any more; the line waits in
    // the backlog for the next one.
    if (!destroyed) StartSequence(SaveLogNow(line));
}

const char* ProfileManager::LogTypeName(LogType logType) {
    const auto i = static_cast<std::int32_t>(logType);
    if (i < 0 || i >= static_cast<std::int32_t>(std::size(kLogTypeNames))) return "";
    return kLogTypeNames[i];
}

void ProfileManager::AddLog(const std::string& toSave) { ResearchBacklog::Append(toSave); }

void ProfileManager::CalculateTimestamp() {
    std::tm local{};
    if (fixedLocalTime) {
        // The fixed time replaces the clock for timeStamp only; LocalTimeOffset still reads the
        // real one.
        local = *fixedLocalTime;
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    timeStamp = ResearchRecord::Timestamp(local);
}

std::string ProfileManager::Md5Sum(const std::string& strToEncrypt) { return engine::Crypto::Md5Hex(strToEncrypt); }

// --- Server exchange -------------------------------------------------------------------

engine::Sequence ProfileManager::SaveProfile() {
    // Without a user id there is nothing to attribute the record to, so no request is made; the
    // upload is only noted as owed when the device is offline.
    if (userID.empty()) {
        co_await engine::NextFrame();
        if (!isInternet) forceSaveProfile = true;
        co_return;
    }
    // The local save comes before the check of the terms, so the answers are kept on the device
    // even when nothing may be sent.
    SaveLocalProfile();
    if (!termsAccepted) {
        // Owed until the player has accepted the terms.
        forceSaveProfile = true;
        co_return;
    }
    const auto request = PostToServer("1", ProfileRecord(), true);
    co_await request;
    if (!request->error.empty()) LogFailure("profile upload failed", *request);
    // Reachability is read after the answer, when Update may have changed it. It alone decides the
    // retry: a request that fails while isInternet is true is logged and does not set the flag.
    if (!isInternet) forceSaveProfile = true;
}

// The text is taken by value because the coroutine outlives its caller's local string; a reference
// would dangle after the first wait.
engine::Sequence ProfileManager::SaveLogNow(std::string toSave) {
    if (!isInternet || !termsAccepted) co_return;
    const auto request = PostToServer("2", toSave, true);
    co_await request;
    // Delivery is the backlog's job; the answer only goes to the debug log.
    if (!request->error.empty()) LogFailure("immediate send failed", *request);
}

// Sends one stored line and holds the feed meanwhile. BacklogFeed has set enableSend to false, so
// every path through here must set it back to true, or no further line would leave the backlog. An
// empty text stands for a number with no stored line, which is skipped.
engine::Sequence ProfileManager::SaveLogOnLine(std::string data, std::string key) {
    if (data.empty()) {
        co_await engine::NextFrame();
        // A refused write leaves downIndex where it is; the feed tries again
        // after the usual pause instead of on every frame.
        if (!ResearchBacklog::Skip()) co_await engine::WaitForSeconds(1);
        enableSend = true;
        co_return;
    }

    const auto request = PostToServer("2", data, true);
    co_await request;
    // The script signals acceptance by an empty body; any text in the answer counts as a refusal,
    // even when the request had no error.
    if (request->error.empty() && !key.empty() && request->body.empty()) {
        if (ResearchBacklog::Take(key, data)) {
            // The feed is released before the wait, so the next line can go out while this one
            // waits a second to be verified.
            enableSend = true;
            co_await engine::WaitForSeconds(1);
            StartSequence(VerifyLog(data, ResearchBacklog::VerifyKey(key)));
            co_return;
        }
        // Not marked as sent: the line stays due and goes again, which the
        // server takes as the same line.
    } else {
        ++uploadFailures;
        LogFailure("a backlog line was not taken", *request);
    }
    // Reached after a refusal and after a Take that failed. The pause keeps the same line from
    // being sent again on every frame.
    co_await engine::WaitForSeconds(1);
    enableSend = true;
}

// Asks about a line already marked as sent. Only the exact answer "1" confirms it; an error or any
// other body puts it back in the queue, so a doubtful line is sent twice rather than lost.
engine::Sequence ProfileManager::VerifyLog(std::string data, std::string verifyKey) {
    const auto request = PostToServer("3", ResearchRecord::VerifyForm(data), true);
    co_await request;
    if (request->error.empty() && request->body == "1") {
        ResearchBacklog::Confirm(verifyKey);
    } else {
        if (!request->error.empty()) LogFailure("a line could not be confirmed", *request);
        ResearchBacklog::Requeue(verifyKey, data);
    }
}

engine::Sequence ProfileManager::VerifyAfterRestart(std::string data, std::string verifyKey) {
    if (data.empty()) {
        // A record without text has nothing to ask about or to send again, so it is simply closed.
        ResearchBacklog::Confirm(verifyKey);
        co_return;
    }
    // Asking while offline would only fail and send the line once more.
    co_await engine::WaitUntil([] { return isInternet && termsAccepted; });
    co_await VerifyLog(std::move(data), std::move(verifyKey));
}

engine::Sequence ProfileManager::TestPHP() {
    if (userID.empty()) {
        co_await engine::NextFrame();
        co_return;
    }
    const std::string text = engine::Settings::Get("research", "test_text");
    if (text.empty() || !termsAccepted) co_return;   // no probe in this deployment, or nothing may be sent yet
    // The probe goes out without the token, and its answer is not looked at.
    const auto request = PostToServer("1", text, false);
    co_await request;
}

void ProfileManager::OpenFacebookPage() {
    const double noted = engine::Time::TimeSinceLevelLoad();
    const std::string app = engine::Settings::Get("links", "facebook_app");
    const std::string page = engine::Settings::Get("links", "facebook");
    // The page's box shows once neither link could be opened, whether an
    // opener failed to start or started and then found no handler.
    struct Outcome {
        bool appFailed = false, pageFailed = false;
    };
    // Shared ownership, because the callbacks may run from a later PollOpenedUrls, when this
    // function's locals are gone. Both callbacks must see the same two flags to know that the
    // second failure has arrived.
    auto outcome = std::make_shared<Outcome>();
    auto failed = [outcome, page](bool isApp) {
        (isApp ? outcome->appFailed : outcome->pageFailed) = true;
        if (outcome->appFailed && outcome->pageFailed && !page.empty()) {
            engine::Log::Warning("ProfileManager: the page link could not be opened here; its address is shown on screen");
            linkNotOpened = page;
        }
    };
    // Sets the flag directly instead of calling failed: the page has not been tried yet, so this
    // cannot be the second failure.
    if (app.empty() || !engine::Platform::OpenURL(app, [failed](int) { failed(true); })) outcome->appFailed = true;
    // The page link is tried as well unless more than one second has passed since the start of the
    // call.
    if (engine::Time::TimeSinceLevelLoad() - noted <= 1.0) {
        if (!page.empty() && !engine::Platform::OpenURL(page, [failed](int) { failed(false); })) failed(false);
    }
}

void ProfileManager::SendFeedback() {
    const std::string url = FeedbackUrl();
    if (url.empty()) return;
    // Cuts the URL down to what a person can type: "mailto:a?subject=b" becomes "a". Without a
    // question mark, find returns npos and substr keeps the whole text.
    std::string address = url.substr(0, url.find('?'));
    if (address.rfind("mailto:", 0) == 0) address.erase(0, 7);
    auto show = [address] {
        engine::Log::Warning("ProfileManager: no mail program could be started; the feedback address is shown on screen");
        linkNotOpened = address;
    };
    if (!engine::Platform::OpenURL(url, [show](int) { show(); })) show();
}

std::string ProfileManager::FeedbackUrl() {
    std::string address = engine::Settings::Get("links", "feedback");
    constexpr std::string_view scheme = "mailto:";
    // The setting may be written with or without the scheme; stripping it first keeps the result
    // from starting with it twice. A setting of just "mailto:" counts as no address.
    if (address.size() >= scheme.size() && address.compare(0, scheme.size(), scheme) == 0) address.erase(0, scheme.size());
    if (address.empty()) return "";
    // The space of the subject is written %20: a bare space is not a valid
    // URL character, and the opener refuses it.
    return std::string(scheme) + address + "?subject=Altuvo%20feedback&body=";
}

std::string ProfileManager::ProfileRecord() {
    ResearchRecord::ProfileFields p;
    p.user = userID;
    p.platform = platform;
    p.gender = gender;
    p.age = age;
    p.flight = flight;
    p.levelSolved = levelSolved;
    // The bounds come from the store rather than from the fields, so the record reports what is
    // stored. SaveProfile saves just before it builds the record.
    p.downIndex = engine::Prefs::GetInt("downIndex", 0);
    p.upIndex = engine::Prefs::GetInt("upIndex", 0);
    p.bundleVersion = bundleVersion;
    p.device = CurrentDevice();
    return ResearchRecord::ProfileRecord(p);
}

std::string ProfileManager::DeviceProfile() { return ResearchRecord::DeviceDescription(CurrentDevice()); }

int ProfileManager::LocalTimeOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes any daylight saving in force, which is why
    // the flag goes along. A negative tm_isdst, meaning unknown, counts as standard time.
    return ResearchRecord::StandardOffsetHours(local.tm_gmtoff, local.tm_isdst > 0);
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

    platform = PlatformName(engine::Platform::CurrentKind());
    idSetting = engine::Settings::Get("research", "token");
    databaseUrl = ResearchUrl();

    // In the editor the chosen game language is left alone, whatever the device reports.
    if (!engine::Platform::isEditor && GetApplicationSystemLanguage() == DeviceLanguage::Italian)
        LanguageManager::gameLanguage = LanguageManager::Language::IT;

    // The wipe has to come before GetLocalProfile, which would otherwise load the old values into
    // memory.
    if (clearProfile && engine::Platform::isEditor) ClearLocalProfile();

    userID = prefix + engine::Platform::InstallationId();
    CalculateTimestamp();
    GetLocalProfile();
}

void ProfileManager::Start() {
    if (instance != this) return;
    node->DontDestroyOnLoad();
    // Set before START is logged, as the line's session length is measured from it.
    sessionTime = static_cast<float>(engine::Time::time);
    SaveLog(LogType::START, "");
    // Class-level state outlives the object. A sequence cut off with an earlier one could have
    // left this false, which would block the feed.
    enableSend = true;
    nextOwedRetry = 0.0;
    StartSequence(TestPHP());
    // Lines an earlier run had sent but not seen confirmed.
    for (auto& [key, line] : ResearchBacklog::PendingVerifies()) StartSequence(VerifyAfterRestart(std::move(line), std::move(key)));
}

void ProfileManager::Update() {
    // A minimised window can report an empty size: keep the last shape then.
    const int width = engine::Input::screenWidth;
    const int height = engine::Input::screenHeight;
    if (width > 0 && height > 0) ratio = ComputeRatio(width, height);
    isInternet = engine::Network::IsReachable();
    // Screen shape and reachability are class-level and harmless to refresh twice; the work below
    // must run for the registered object alone.
    if (instance != this) return;
    engine::Platform::PollOpenedUrls();   // an opener without a handler shows the link's box

    if (isInternet && forceSaveProfile && termsAccepted) {
        // Cleared before the upload starts, because SaveProfile sets it again when the upload is
        // still owed.
        forceSaveProfile = false;
        StartSequence(SaveProfile());
    }
    CalculateTimestamp();
    // Lines the store refused are retried about once a second, ahead of the
    // feed, so the backlog's order stays the order of the events.
    if (ResearchBacklog::Owed() > 0 && engine::Time::time >= nextOwedRetry && !ResearchBacklog::Flush())
        nextOwedRetry = engine::Time::time + 1.0;
    BacklogFeed();
}

void ProfileManager::BacklogFeed() {
    if (downIndex >= upIndex || !isInternet || !enableSend || !termsAccepted) return;
    // Closed before the sequence starts, so the next frame cannot send the same line a second
    // time.
    enableSend = false;
    const std::string key = ResearchBacklog::LineKey(downIndex);
    StartSequence(SaveLogOnLine(engine::Prefs::GetString(key, ""), key));
}

void ProfileManager::CloseForQuit() {
    if (!instance) return;
    // This empties sessionId, so the END that OnDestroy asks for later is dropped and the session
    // is closed once.
    instance->SaveLog(LogType::END, "");
    SaveLocalProfile();
}

bool ProfileManager::Delivering() {
    // A false enableSend counts even with equal bounds: the last line's upload, or the pause after
    // it, may still be running.
    return instance && termsAccepted && isInternet && (downIndex < upIndex || !enableSend);
}

void ProfileManager::OnApplicationPause(bool paused) {
    if (instance != this) return;
    if (paused) {
        SaveLog(LogType::END, "");
        StartSequence(SaveProfile());
    } else {
        // Time spent before the pause belongs to the closed session, so the clock restarts before
        // the new START is logged.
        sessionTime = static_cast<float>(engine::Time::time);
        SaveLog(LogType::START, "");
    }
}

void ProfileManager::OnDestroy() {
    if (instance != this) return;
    // On the phone the app is killed in the background, where END has been
    // logged already; a desktop run ends here.
    if (!engine::Platform::isMobile) {
        SaveLog(LogType::END, "");
        SaveLocalProfile();
    }
    // Last chance for lines the store refused earlier, and after END so that this line is
    // included. What still fails exists only in memory and ends with the run.
    if (ResearchBacklog::Owed() > 0 && !ResearchBacklog::Flush())
        engine::Log::Error("research log: " + ResearchRecord::Integer(static_cast<std::int64_t>(ResearchBacklog::OwedLines().size())) +
                           " lines could not be stored before the end of the run and are lost");
    // Released last, since the calls above work on the live object; afterwards a new object can
    // register in Awake.
    instance = nullptr;
}
