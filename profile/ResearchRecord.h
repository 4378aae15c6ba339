#pragma once
// ---------------------------------------------------------------------------
// ResearchRecord: the texts the research server receives (log lines, the
// profile record and the device description), built from plain values so
// that every format can be checked without a clock, a device or a network.
// ProfileManager fills the values from its class-level state.
//
// Numbers are written with std::to_chars, never through the C locale: a
// device set to Italian (a comma as decimal separator) must not put a comma
// into a record whose fields are separated by commas. Every float of a
// record (END's session length, the dpi, the CRASH line's raw values) is
// written the one way Float writes it: the general format of a 32-bit float,
// 7 significant digits, no trailing zeros ("96", "12.26667", "1e+06").
// ---------------------------------------------------------------------------
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "profile/ProfileManager.h"

class ResearchRecord {
public:
    // --- Log lines -----------------------------------------------------------
    struct LogLineFields {
        ProfileManager::LogType type = ProfileManager::LogType::START;
        std::string user;                  // userID; an empty one is written "ERR"
        std::string timeStamp;             // "[dd/mm/yyyy][hh:mm:ss]"
        std::int32_t index = 0;            // running number 0..99, written with at least two digits
        std::string sessionId;             // 32 lowercase hex digits
        std::int32_t bundleVersion = 14;   // START only
        float sessionLength = 0.0f;        // END only: seconds since the session opened
        bool firstGameVersion = true;      // GAME and CRASH: scenario A ("SCN_A") or B ("SCN_B")
        std::string data;                  // CRASH only: the posture details, verbatim
    };
    static std::string LogLine(const LogLineFields& fields);

    // "[dd/mm/yyyy][hh:mm:ss]": two digits each (hour 0..23), the year in full.
    static std::string Timestamp(const std::tm& local);
    // What the session identifier digests: the timestamp, the running number
    // unpadded, the user.
    static std::string SessionSource(std::string_view timeStamp, std::int32_t index, std::string_view user);
    // "level:SCN_A" or "level:SCN_B".
    static std::string Level(bool firstGameVersion);
    // The line as function "3" asks about it: every ',' replaced by ';'.
    static std::string VerifyForm(std::string_view line);

    // --- Profile record ---------------------------------------------------------
    struct DeviceFields {
        std::string operatingSystem;   // as the platform reports it; commas become dashes
        std::string deviceModel;       // as the platform reports it; commas become dashes
        int screenWidth = 0;           // pixels
        int screenHeight = 0;          // pixels
        float dpi = 0.0f;              // dots per inch
        std::string language = "Unknown";   // a DeviceLanguage name
        int localTime = 0;             // standard-time offset from UTC, whole hours
    };
    static std::string DeviceDescription(const DeviceFields& device);

    struct ProfileFields {
        std::string user;                     // userID
        std::string platform = "MOBILE_AND";
        std::int32_t gender = -1;             // 1 male, 2 female, -1 not answered
        std::int32_t age = -1;
        std::int32_t flight = -1;
        std::int32_t levelSolved = 0;         // 0..2
        DeviceFields device;
        std::int32_t downIndex = 0;           // as stored under "downIndex"
        std::int32_t upIndex = 0;             // as stored under "upIndex"
        std::int32_t bundleVersion = 14;
    };
    static std::string ProfileRecord(const ProfileFields& profile);

    // The whole hours of a UTC offset (truncated toward zero), less one while
    // daylight-saving time is in effect: 1 for Rome in winter and in summer,
    // 5 for India (+5:30).
    static int StandardOffsetHours(long utcOffsetSeconds, bool daylightSaving);

    // --- Locale-free text ---------------------------------------------------------
    static std::string Integer(std::int64_t value);
    // General format, 7 significant digits: "12.26667", "0.5", "1.234568e+08".
    static std::string Float(float value);
    // Every ',' replaced by '-', so a platform text cannot split a field.
    static std::string Dashed(std::string_view text);
};
