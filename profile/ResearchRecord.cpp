/*
 * Assembles the server's texts by appending labelled fields to a string, without any shared state.
 * LogLine and ProfileRecord both start with the user and a semicolon and separate their labelled
 * fields with commas; numbers pass through Integer or Float, and the operating system and device
 * model through Dashed. The order of the appends is the order of the fields, so moving one changes
 * the text the server receives.
 */
#include "profile/ResearchRecord.h"

#include <algorithm>
#include <charconv>

#include "engine/core/DecimalText.h"

namespace {

// Pads only 0 to 9: 7 gives "07", 12 stays "12", and -5 stays "-5".
void AppendTwoDigits(std::string& out, int value) {
    // A value outside 0..99 (a broken clock) is written in full rather than
    // cut, so it stays visible in the data.
    if (value >= 0 && value < 10) out += '0';
    out += ResearchRecord::Integer(value);
}

std::string Replaced(std::string_view text, char from, char to) {
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

} // namespace

// --- Log lines -------------------------------------------------------------------

std::string ResearchRecord::LogLine(const LogLineFields& f) {
    using LogType = ProfileManager::LogType;
    std::string line = f.user.empty() ? std::string("ERR") : f.user;
    line += ';';
    line += f.timeStamp;
    line += '[';
    AppendTwoDigits(line, f.index);
    line += "];sessionId:";
    line += f.sessionId;
    line += ",type:";
    line += ProfileManager::LogTypeName(f.type);
    // Types without a case end after their name. An END with 96 seconds adds ",time:96"; a GAME
    // adds only the level.
    switch (f.type) {
    case LogType::START:
        line += ",bundleVersion:";
        line += Integer(f.bundleVersion);
        break;
    case LogType::END:
        line += ",time:";
        line += Float(f.sessionLength);
        break;
    case LogType::GAME:
        line += ',';
        line += Level(f.firstGameVersion);
        break;
    case LogType::CRASH:
        line += ',';
        line += Level(f.firstGameVersion);
        line += ',';
        line += f.data;
        break;
    default:
        break;
    }
    return line;
}

std::string ResearchRecord::Timestamp(const std::tm& t) {
    std::string out = "[";
    AppendTwoDigits(out, t.tm_mday);
    out += '/';
    // tm_mon counts from 0 and tm_year from 1900, so month 2 is written "03" and year 100 becomes
    // "2000".
    AppendTwoDigits(out, t.tm_mon + 1);
    out += '/';
    out += Integer(static_cast<std::int64_t>(t.tm_year) + 1900);
    out += "][";
    AppendTwoDigits(out, t.tm_hour);
    out += ':';
    AppendTwoDigits(out, t.tm_min);
    out += ':';
    AppendTwoDigits(out, t.tm_sec);
    out += ']';
    return out;
}

std::string ResearchRecord::SessionSource(std::string_view timeStamp, std::int32_t index, std::string_view user) {
    std::string out(timeStamp);
    // Joined without separators or padding: index 7 adds "7" here, while LogLine writes "[07]".
    // Padding it would change the digested text and so the identifier.
    out += Integer(index);
    out += user;
    return out;
}

std::string ResearchRecord::Level(bool firstGameVersion) { return firstGameVersion ? "level:SCN_A" : "level:SCN_B"; }

std::string ResearchRecord::VerifyForm(std::string_view line) { return Replaced(line, ',', ';'); }

// --- Profile record ----------------------------------------------------------------

std::string ResearchRecord::DeviceDescription(const DeviceFields& d) {
    std::string out = "operatingSystem:";
    out += Dashed(d.operatingSystem);
    out += ",deviceModel:";
    out += Dashed(d.deviceModel);
    out += ",screenWidth:";
    out += Integer(d.screenWidth);
    out += ",screenHeight:";
    out += Integer(d.screenHeight);
    out += ",dpi:";
    out += Float(d.dpi);
    out += ",language:";
    out += d.language;
    out += ",localTime:";
    out += Integer(d.localTime);
    return out;
}

std::string ResearchRecord::ProfileRecord(const ProfileFields& p) {
    // An empty user stays empty here; LogLine's "ERR" is not substituted.
    std::string out = p.user;
    out += ";platform:";
    out += p.platform;
    out += ",gender:";
    out += Integer(p.gender);
    out += ",age:";
    out += Integer(p.age);
    out += ",flight:";
    out += Integer(p.flight);
    out += ",levelSolved:";
    out += Integer(p.levelSolved);
    out += ',';
    // The device text is itself comma-separated, so its seven fields lie flat between levelSolved
    // and downIndex.
    out += DeviceDescription(p.device);
    out += ",downIndex:";
    out += Integer(p.downIndex);
    out += ",upIndex:";
    out += Integer(p.upIndex);
    out += ",bundleVersion:";
    out += Integer(p.bundleVersion);
    return out;
}

int ResearchRecord::StandardOffsetHours(long utcOffsetSeconds, bool daylightSaving) {
    // Integer division truncates toward zero, as the whole-hours rule asks.
    const int hours = static_cast<int>(utcOffsetSeconds / 3600);
    // An offset of 7200 seconds in summer time gives 2 - 1 = 1; -12600 in winter gives -3, not -4.
    return daylightSaving ? hours - 1 : hours;
}

// --- Locale-free text -------------------------------------------------------------------

std::string ResearchRecord::Integer(std::int64_t value) {
    // The longest 64-bit value takes 20 characters, a sign and 19 digits, so to_chars cannot run
    // out of room. It writes no terminator, hence the string is built from the pointer range.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The general numeric form of a 32-bit float, 7 significant digits
// ("12.26667", "1000000"), locale-free and alike in every build.
std::string ResearchRecord::Float(float value) { return engine::DecimalText::General(value, 7); }

std::string ResearchRecord::Dashed(std::string_view text) { return Replaced(text, ',', '-'); }
