// The texts the research server receives, from plain values: log lines of
// every type, the timestamp, the session identifier's source and digest, the
// device description and the profile record, and the standard-time offset.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "profile/ProfileManager.h"
#include "profile/ResearchRecord.h"

using LogType = ProfileManager::LogType;

namespace {

std::tm Time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

} // namespace

TEST(ResearchRecord, TimestampPadsEverythingButTheYear) {
    struct Case {
        std::tm time;
        const char* text;
    };
    const Case cases[] = {
        {Time(2026, 3, 5, 9, 7, 41), "[05/03/2026][09:07:41]"},
        {Time(1999, 12, 31, 23, 59, 59), "[31/12/1999][23:59:59]"},
        {Time(2030, 1, 1, 0, 0, 0), "[01/01/2030][00:00:00]"},
        {Time(2026, 10, 10, 10, 10, 10), "[10/10/2026][10:10:10]"},
        {Time(987, 7, 9, 12, 1, 2), "[09/07/987][12:01:02]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResearchRecord::Timestamp(c.time), c.text);
}

TEST(ResearchRecord, EveryLineTypeHasItsTail) {
    const std::string head = "[MA]dev;[05/03/2026][09:07:41][07];sessionId:0123456789abcdef0123456789abcdef,type:";
    struct Case {
        LogType type;
        bool firstGame;
        std::string data;
        std::string tail;
    };
    const Case cases[] = {
        {LogType::START, true, "", "START,bundleVersion:14"},
        {LogType::END, true, "", "END,time:12.5"},
        {LogType::GAME, true, "", "GAME,level:SCN_A"},
        {LogType::GAME, false, "", "GAME,level:SCN_B"},
        {LogType::CRASH, false, "back:0.5,feet:1,belt:0.42", "CRASH,level:SCN_B,back:0.5,feet:1,belt:0.42"},
        {LogType::CRASH, true, "", "CRASH,level:SCN_A,"},
        {LogType::TIPS, true, "ignored", "TIPS"},
        {LogType::OPEN_TERMS, true, "", "OPEN_TERMS"},
        {LogType::CLOSE_TERMS, true, "", "CLOSE_TERMS"},
        {LogType::INFO, true, "", "INFO"},
        {LogType::FB_PAGE, true, "", "FB_PAGE"},
        {LogType::SEND_FEEDBACK, true, "", "SEND_FEEDBACK"},
        {LogType::BACK, false, "ignored", "BACK"},
    };
    for (const Case& c : cases) {
        ResearchRecord::LogLineFields f;
        f.type = c.type;
        f.user = "[MA]dev";
        f.timeStamp = "[05/03/2026][09:07:41]";
        f.index = 7;
        f.sessionId = "0123456789abcdef0123456789abcdef";
        f.sessionLength = 12.5f;
        f.firstGameVersion = c.firstGame;
        f.data = c.data;
        EXPECT_EQ(ResearchRecord::LogLine(f), head + c.tail);
    }
}

TEST(ResearchRecord, HeadWritesTheUserAndTheRunningNumber) {
    struct Case {
        std::string user;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {"", 7, "ERR;[01/01/2030][00:00:00][07];sessionId:s,type:TIPS"},
        {"[MA]x", 0, "[MA]x;[01/01/2030][00:00:00][00];sessionId:s,type:TIPS"},
        {"[MA]x", 10, "[MA]x;[01/01/2030][00:00:00][10];sessionId:s,type:TIPS"},
        {"[MA]x", 99, "[MA]x;[01/01/2030][00:00:00][99];sessionId:s,type:TIPS"},
    };
    for (const Case& c : cases) {
        ResearchRecord::LogLineFields f;
        f.type = LogType::TIPS;
        f.user = c.user;
        f.timeStamp = "[01/01/2030][00:00:00]";
        f.index = c.index;
        f.sessionId = "s";
        EXPECT_EQ(ResearchRecord::LogLine(f), c.expected);
    }
}

TEST(ResearchRecord, SessionIdentifierDigestsTimestampUnpaddedNumberAndUser) {
    const std::string source = ResearchRecord::SessionSource("[05/03/2026][09:07:41]", 7, "[MA]TESTDEVICE");
    EXPECT_EQ(source, "[05/03/2026][09:07:41]7[MA]TESTDEVICE");
    EXPECT_EQ(ProfileManager::Md5Sum(source), "e56db99fa1a5b24bdd073429d41b1b42");
    EXPECT_EQ(ResearchRecord::SessionSource("[t]", 42, "u"), "[t]42u");
}

TEST(ResearchRecord, SessionLengthAndDpiUseTheCrashValuesSevenDigitForm) {
    // The values where the shortest round-trip form and the general format
    // with 7 significant digits differ, and a few where they agree.
    struct Case {
        float value;
        const char* text;      // general format, 7 significant digits
        const char* shortest;  // what a shortest-form writer would give
    };
    const Case cases[] = {
        {12.266666f, "12.26667", "12.266666"}, {1.0e6f, "1000000", "1e+06"},
        {123456789.0f, "1.234568e+08", "1.2345679e+08"}, {0.1234567891f, "0.1234568", "0.12345679"},
        {96.0f, "96", "96"}, {0.0f, "0", "0"}, {-2.25f, "-2.25", "-2.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResearchRecord::Float(c.value), c.text);

        ResearchRecord::LogLineFields end;
        end.type = ProfileManager::LogType::END;
        end.user = "u";
        end.timeStamp = "[t]";
        end.sessionId = "s";
        end.sessionLength = c.value;
        const std::string line = ResearchRecord::LogLine(end);
        EXPECT_EQ(line.substr(line.find(",time:")), std::string(",time:") + c.text);

        ResearchRecord::DeviceFields device;
        device.dpi = c.value;
        const std::string d = ResearchRecord::DeviceDescription(device);
        EXPECT_NE(d.find(std::string(",dpi:") + c.text + ",language:"), std::string::npos) << d;
        if (std::string_view(c.text) != c.shortest) EXPECT_EQ(d.find(std::string(",dpi:") + c.shortest + ","), std::string::npos);
    }
}

TEST(ResearchRecord, VerifyFormAndDashedReplaceEveryComma) {
    EXPECT_EQ(ResearchRecord::VerifyForm("a;b,c,d:1,"), "a;b;c;d:1;");
    EXPECT_EQ(ResearchRecord::VerifyForm("no commas"), "no commas");
    EXPECT_EQ(ResearchRecord::Dashed("Linux 6.1, SMP, x86"), "Linux 6.1- SMP- x86");
}

TEST(ResearchRecord, ProfileRecordKeepsItsFieldsApart) {
    ResearchRecord::ProfileFields p;
    p.user = "[MA]abc";
    p.gender = 2;
    p.age = -1;
    p.flight = 730;
    p.levelSolved = 1;
    p.device.operatingSystem = "Android OS 13, API-33";
    p.device.deviceModel = "Pixel 7,Google";
    p.device.screenWidth = 2400;
    p.device.screenHeight = 1080;
    p.device.dpi = 420.5f;
    p.device.language = "Italian";
    p.device.localTime = -3;
    p.downIndex = 4;
    p.upIndex = 9;
    EXPECT_EQ(ResearchRecord::ProfileRecord(p),
              "[MA]abc;platform:MOBILE_AND,gender:2,age:-1,flight:730,levelSolved:1,"
              "operatingSystem:Android OS 13- API-33,deviceModel:Pixel 7-Google,screenWidth:2400,screenHeight:1080,"
              "dpi:420.5,language:Italian,localTime:-3,downIndex:4,upIndex:9,bundleVersion:14");
}

TEST(ResearchRecord, LocalTimeIsTheStandardOffsetInWholeHours) {
    struct Case {
        long offsetSeconds;
        bool daylightSaving;
        int hours;
    };
    const Case cases[] = {
        {3600, false, 1},     {7200, true, 1},       // Rome, winter and summer
        {19800, false, 5},                           // India, +5:30
        {20700, false, 5},                           // Nepal, +5:45
        {0, false, 0},        {3600, true, 0},       // London, winter and summer
        {-18000, false, -5},  {-14400, true, -5},    // New York
        {-12600, false, -3},  {-9000, true, -3},     // St. John's, -3:30 truncated toward zero
        {50400, false, 14},                          // Kiribati
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResearchRecord::StandardOffsetHours(c.offsetSeconds, c.daylightSaving), c.hours)
            << c.offsetSeconds << (c.daylightSaving ? " dst" : "");
}

TEST(ResearchRecord, LogTypeNamesFollowTheirValues) {
    const char* names[] = {"START", "END", "GAME", "CRASH", "TIPS", "OPEN_TERMS", "CLOSE_TERMS", "INFO", "FB_PAGE", "SEND_FEEDBACK", "BACK"};
    for (int i = 0; i < 11; ++i) EXPECT_STREQ(ProfileManager::LogTypeName(static_cast<LogType>(i)), names[i]) << i;
    EXPECT_STREQ(ProfileManager::LogTypeName(static_cast<LogType>(11)), "");
    EXPECT_STREQ(ProfileManager::LogTypeName(static_cast<LogType>(-1)), "");
}
