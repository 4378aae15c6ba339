#pragma once
// ---------------------------------------------------------------------------
// ProfileManager: the player's profile (avatar, age, flights, progress), kept
// in class-level fields that the menu and the game scene read and write
// directly, and in the preferences store between runs. It also gives the
// player's identifier, the device language and the app's version, and it is
// the home of the research log and of the exchange with the research server,
// which share its class-level state.
//
// One ProfileManager sits in the first scene; it registers itself as
// `instance` when created and survives every later scene load.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/platform/Platform.h"

class ProfileManager : public engine::Component {
public:
    // The name is written into a log line after "type:".
    enum class LogType : std::int32_t {
        START = 0,
        END = 1,
        GAME = 2,
        CRASH = 3,
        TIPS = 4,
        OPEN_TERMS = 5,
        CLOSE_TERMS = 6,
        INFO = 7,
        FB_PAGE = 8,
        SEND_FEEDBACK = 9,
        BACK = 10,
    };

    // The names are the values of the device description sent to the server.
    enum class DeviceLanguage : std::int32_t {
        Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5,
        Chinese = 6, Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11,
        Faroese = 12, Finnish = 13, French = 14, German = 15, Greek = 16, Hebrew = 17,
        Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
        Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27,
        Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31, Slovak = 32,
        Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37,
        Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41,
        Hindi = 42, Unknown = 43,
    };

    // --- Class-level state, in the order the research records rely on ---------
    static inline std::string idSetting;                  // research server access token, from settings [research] token
    static inline std::string databaseUrl;                // research script address: settings [research] url + script
    static inline std::string userID;                     // prefix + installation identifier
    static inline std::string timeStamp;                  // "[dd/mm/yyyy][hh:mm:ss]", local time
    static inline std::int32_t gender = -1;               // 1 male, 2 female, -1 not answered
    static inline std::int32_t age = -1;                  // -1 not answered (the questionnaire does not ask)
    static inline std::int32_t flight = -1;               // flights in the last two years, 0..730; -1 not answered
    static inline std::int32_t levelSolved = 0;           // 0 none, 1 scenario A passed, 2 scenario B passed too
    static inline float timer = 0.0f;                     // read at creation, written back by every save
    static inline float ratio = 0.0f;                     // screen shape 0..1: 0 at width/height <= 1.33, 1 at >= 1.5
    static inline std::int32_t downIndex = 0;             // backlog number of the oldest line the server has not taken
    static inline std::int32_t upIndex = 0;               // backlog number the next stored line gets
    static inline float sessionTime = 0.0f;               // game-clock seconds at which the session opened
    static inline std::int32_t univoqueIndex = 0;         // running number of the next log line, 0..99
    static inline std::string sessionId;                  // 32 lowercase hex digits while a session is open, else ""
    static inline std::int32_t bundleVersion = 14;        // version number in the research records
    static inline bool forceSaveProfile = false;          // a profile upload is owed for when the network returns
    static inline ProfileManager* instance = nullptr;     // the live object
    static inline std::string platform = "MOBILE_AND";    // platform name in the profile record, set from the build at creation
    static inline std::string prefix = "[MA]";            // prefix of userID
    static inline bool isInternet = false;                // the device reports network reachability
    static inline bool enableSend = true;                 // no backlog upload is in flight
    // The player has accepted the terms (NEXT on the welcome screen); until
    // then nothing is sent: lines are logged and wait in the backlog.
    static inline bool termsAccepted = false;
    static inline long uploadFailures = 0;                // backlog uploads the server did not take, this run

    // --- Scene-settable ------------------------------------------------------
    bool clearProfile = false;   // development runs only: wipe the whole preferences store at creation

    // The profile upload started at creation because a stored profile was
    // found; 0 when none was started.
    engine::SequenceId profileUploadAtStart = 0;

    // --- Profile store -------------------------------------------------------
    // The app's version string as set at build time.
    static std::string Version();
    // Loads the profile and the backlog bounds; true when no profile has been
    // answered yet. Starts the profile upload when one exists.
    bool GetLocalProfile();
    // Writes the profile and the backlog bounds and flushes the store;
    // nothing while the questionnaire is unanswered (gender -1).
    static void SaveLocalProfile();
    // Deletes every key of the preferences store, not only the profile's.
    void ClearLocalProfile();
    // Stores the player's acceptance of the terms ("TermsAccepted"), from
    // which on lines and the profile may be sent.
    static void AcceptTerms();
    // Forgets the answers and the progress (the player starts over with the
    // questionnaire) and keeps the research backlog, its bounds, the
    // installation id and the terms acceptance. False when the store refused.
    static bool ResetProgress();
    static constexpr const char* termsKey = "TermsAccepted";

    // --- Device language -------------------------------------------------------
    static DeviceLanguage GetApplicationSystemLanguage();
    // Maps a two-letter language code ("it", "en", ...) to its language;
    // Unknown for any code whose language is not in the list.
    static DeviceLanguage DeviceLanguageFromCode(std::string_view code);
    static const char* DeviceLanguageName(DeviceLanguage language);

    // The platform value of the profile record: "MOBILE_AND" on Android,
    // "DESKTOP_LINUX" on a Linux desktop, "WEB" in a browser, "DESKTOP_OTHER"
    // on any other desktop, so a study can tell the devices apart.
    static const char* PlatformName(engine::Platform::Kind kind);

    // Screen shape from a size in pixels, in 32-bit floats; 0 for an empty size.
    static float ComputeRatio(int width, int height);

    // --- Research log ----------------------------------------------------------
    // Builds the line of an event, appends it to the backlog (line and
    // upIndex in one durable write), saves the profile and offers the line
    // to the server at once. Events outside a session, and a START while
    // one is open, are dropped without using a number.
    void SaveLog(LogType logType, const std::string& data);
    // The member name written after "type:"; "" for a value outside the list.
    static const char* LogTypeName(LogType logType);
    // Sets timeStamp from the local clock (or fixedLocalTime).
    static void CalculateTimestamp();
    // 32 lowercase hex digits of the MD5 of the string's bytes.
    static std::string Md5Sum(const std::string& strToEncrypt);

    // When set, the local time CalculateTimestamp reports instead of the
    // clock's (tests, replays of a recorded session).
    static inline std::optional<std::tm> fixedLocalTime;

    // --- Server exchange ----------------------------------------------------------
    // Every request has the connect and total timeouts of the settings
    // [research] connect_timeout and timeout; a timeout counts as an error.
    static engine::Sequence SaveProfile();
    static engine::Sequence SaveLogNow(std::string toSave);
    // Uploads the backlog line stored under key; started by the backlog feed.
    engine::Sequence SaveLogOnLine(std::string data, std::string key);
    static engine::Sequence TestPHP();
    static void OpenFacebookPage();
    static void SendFeedback();
    // The address of the last outside link that could not be opened (no
    // opener on this machine, refused), for the menu to show; "" when none.
    static inline std::string linkNotOpened;
    // "mailto:" + the [links] feedback address + the subject; "" without one.
    static std::string FeedbackUrl();

    // The profile record of function "1" and its device description, from
    // the live state; numbers locale-free.
    static std::string ProfileRecord();
    static std::string DeviceProfile();
    // The device's standard-time offset from UTC now, in whole hours.
    static int LocalTimeOffset();

    // --- Quitting ----------------------------------------------------------------
    // Any way out of the program (the window's close button, the menu's
    // quit, a signal): the open session is closed with END and the profile
    // saved, so the last line is in the backlog before the run ends.
    static void CloseForQuit();
    // Lines are still on their way to the server and may get there: the
    // terms are accepted, the device is online and the backlog is not
    // empty (or an upload is in flight).
    static bool Delivering();

    // --- Lifecycle -------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    // Going to the background closes the session and uploads the profile;
    // coming back opens a new session.
    void OnApplicationPause(bool paused) override;
    // At the end of a desktop run the open session is closed (END) and the
    // profile saved.
    void OnDestroy() override;

private:
    static void AddLog(const std::string& toSave);
    // Asks the server whether it holds the line; the pending-verify record
    // verifyKey is deleted when it does, else the line is queued again.
    engine::Sequence VerifyLog(std::string data, std::string verifyKey);
    // A record left by an earlier run: verified once the device is reachable.
    engine::Sequence VerifyAfterRestart(std::string data, std::string verifyKey);
    void BacklogFeed();

    static inline double nextOwedRetry = 0.0;   // game time of the next retry of writes the store refused
};

