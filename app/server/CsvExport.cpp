/*
 * Splits stored records into key and value fields and writes them as CSV. Lines and Profiles
 * gather the texts from the store, then hand them to Write with a column list and a splitter based
 * on LineFields or ProfileFields, which both leave the comma-separated part to AppendPairs. Write
 * puts each field under its column, gathers the rest in "other" and ends the row with the whole
 * record. Values pass through Cell, which escapes, guards against formulas and quotes, in that
 * order.
 */
#include "app/server/CsvExport.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <ostream>

#include "app/server/ResearchStore.h"

namespace {

bool AllDigits(std::string_view text) {
    // The empty test is needed because all_of is true for no characters at all.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "[05/03/2026][09:07:41]" -> "2026-03-05T09:07:41"; anything else as it is.
std::string IsoTime(std::string_view stamp) {
    if (stamp.size() < 21 || stamp.front() != '[' || stamp.back() != ']') return std::string(stamp);
    const auto middle = stamp.find("][");
    if (middle == std::string_view::npos) return std::string(stamp);
    const std::string_view date = stamp.substr(1, middle - 1);
    // The three characters taken off are "][" and the closing bracket. In the example above middle
    // is 11, so the time starts at 13 and is 22 - 11 - 3 = 8 long.
    const std::string_view time = stamp.substr(middle + 2, stamp.size() - middle - 3);
    if (date.size() < 10 || date[2] != '/' || date[5] != '/' || time.size() != 8 || time[2] != ':' || time[5] != ':')
        return std::string(stamp);
    // The day comes first, so 05/03/2026 is 5 March. The year is whatever follows the second
    // slash.
    const std::string_view day = date.substr(0, 2), month = date.substr(3, 2), year = date.substr(6);
    if (!AllDigits(day) || !AllDigits(month) || !AllDigits(year) || !AllDigits(time.substr(0, 2)) ||
        !AllDigits(time.substr(3, 2)) || !AllDigits(time.substr(6, 2)))
        return std::string(stamp);
    return std::string(year) + "-" + std::string(month) + "-" + std::string(day) + "T" + std::string(time);
}

} // namespace

// Splits at commas, then each piece at its first colon, so a value may hold colons. A piece
// without a colon continues the value before it: "a:0,5,b:1" gives a = "0,5" and b = "1".
void CsvExport::AppendPairs(std::string_view text, Fields& fields) {
    std::size_t start = 0;
    // Only fields added by this call may be continued. A leading piece without a colon gets an
    // empty key instead of growing the "user" or "session" value that the caller put there.
    const std::size_t firstPair = fields.size();
    while (start <= text.size()) {
        auto end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        // The comma the game puts after the level even when a crash came
        // with no details: nothing follows it, so no value grows a ",".
        if (piece.empty() && end == text.size()) break;
        const auto colon = piece.find(':');
        if (colon == std::string_view::npos) {
            if (fields.size() > firstPair) fields.back().second += "," + std::string(piece);
            else if (!piece.empty()) fields.emplace_back("", std::string(piece));
            continue;
        }
        fields.emplace_back(std::string(piece.substr(0, colon)), std::string(piece.substr(colon + 1)));
    }
}

// Expects "user;[date][time][NN];sessionId:S,key:value,...". Without a semicolon no field comes
// back, and without the session key only the user does, so callers must cope with a missing
// "type".
CsvExport::Fields CsvExport::LineFields(std::string_view line) {
    constexpr std::string_view sessionKey = ";sessionId:";
    Fields fields;
    const auto userEnd = line.find(';');
    if (userEnd == std::string_view::npos) return fields;
    fields.emplace_back("user", std::string(line.substr(0, userEnd)));
    const auto session = line.find(sessionKey, userEnd);
    if (session == std::string_view::npos) return fields;
    // The session key itself starts with a semicolon, so it can match right at userEnd when
    // nothing stands between; there is no stamp to read then.
    if (session > userEnd) {
        // Between the user and the session: "[date][time][NN]".
        const std::string_view stamped = line.substr(userEnd + 1, session - userEnd - 1);
        // The last bracket opens the number. For "[05/03/2026][09:07:41][12]" it is at 22: the 22
        // characters before it go to IsoTime, and the number is the 26 - 22 - 2 = 2 characters
        // after it.
        const auto numberStart = stamped.rfind('[');
        if (numberStart != std::string_view::npos && numberStart > 0 && stamped.back() == ']') {
            fields.emplace_back("timestamp", IsoTime(stamped.substr(0, numberStart)));
            fields.emplace_back("number", std::string(stamped.substr(numberStart + 1, stamped.size() - numberStart - 2)));
        } else {
            fields.emplace_back("timestamp", std::string(stamped));
        }
    }
    const std::string_view rest = line.substr(session + sessionKey.size());
    const auto comma = rest.find(',');
    // Without a comma the length is npos, and substr takes all that is left.
    fields.emplace_back("session", std::string(rest.substr(0, comma)));
    if (comma != std::string_view::npos) AppendPairs(rest.substr(comma + 1), fields);
    return fields;
}

CsvExport::Fields CsvExport::ProfileFields(std::string_view record) {
    Fields fields;
    const auto userEnd = record.find(';');
    // A record without a semicolon becomes the user as a whole, since substr accepts npos as the
    // length.
    fields.emplace_back("user", std::string(record.substr(0, userEnd)));
    if (userEnd != std::string_view::npos) AppendPairs(record.substr(userEnd + 1), fields);
    return fields;
}

// Quotes only when a comma, quote or line break requires it, and doubles the quotes inside: a"b
// becomes "a""b".
std::string CsvExport::Quote(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

const std::vector<std::string>& CsvExport::LineColumns() {
    // The order here is the column order of the file. Names must equal the field keys exactly, or
    // the value lands in "other". "platform" is added by Lines, the first four other names by
    // LineFields.
    static const std::vector<std::string> columns = {
        "user", "platform", "timestamp", "number", "session", "type", "level", "time", "bundleVersion",
        // the crash details, in the order the game writes them
        "rawHead", "rawHandsX", "rawHandsY", "rawBelt", "rawFeet", "head", "hands", "belt", "feet",
        "modHead", "modHands", "modBelt", "modFeet", "handsHelper"};
    return columns;
}

const std::vector<std::string>& CsvExport::ProfileColumns() {
    static const std::vector<std::string> columns = {
        "user", "platform", "gender", "age", "flight", "levelSolved", "operatingSystem", "deviceModel", "screenWidth",
        "screenHeight", "dpi", "language", "localTime", "downIndex", "upIndex", "bundleVersion"};
    return columns;
}

namespace {

// The length of the UTF-8 sequence at text[i], 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    unsigned min = 0;
    if (c < 0x80) return 1;
    // Lead bytes c0 and c1 could only begin overlong forms, and those above f4 lie beyond
    // U+10FFFF, so they are refused. min is the smallest code that needs n bytes.
    if (c >= 0xc2 && c <= 0xdf) n = 2, min = 0x80;
    else if (c >= 0xe0 && c <= 0xef) n = 3, min = 0x800;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > text.size()) return 0;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for n = 2, 3 or 4. For c3 a9 this
    // is 3, and the loop makes it (3 << 6) | 0x29 = 0xe9.
    unsigned code = c & (0xff >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (b(i + k) & 0x3f);
    }
    // Refuses overlong forms, codes past the Unicode range and surrogate halves, which are not
    // valid UTF-8 even when their bytes are well formed.
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return n;
}

// Yields valid UTF-8 without ASCII control characters other than tab and line breaks. A byte that
// does not fit becomes \x and two hex digits, such as \xff; a backslash is doubled so that such an
// escape differs from the same characters in the text.
std::string Escaped(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        if (u == '\\') {
            out += "\\\\";
            ++i;
        } else if (n == 0 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
            // Moves on by one byte only, so the byte after a broken lead byte is judged on its
            // own.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// "-5", "+1.25", "-0,5": a number a spreadsheet reads as a number, never a formula.
bool PlainNumber(std::string_view text) {
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    std::size_t digits = 0, separators = 0;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') ++digits;
        else if ((text[i] == '.' || text[i] == ',') && ++separators == 1) continue;
        else return false;
    }
    return digits > 0;
}

} // namespace

// Spreadsheets may read a cell with one of these first characters as a formula; a leading
// apostrophe marks it as text. Quoting comes last so that it encloses the apostrophe: =1,2 becomes
// "'=1,2", while -5 stays as it is.
std::string CsvExport::Cell(std::string_view text) {
    std::string cell = Escaped(text);
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos && !PlainNumber(cell))
        cell.insert(cell.begin(), '\'');
    return Quote(cell);
}

bool CsvExport::Write(const std::vector<std::string>& texts, const std::vector<std::string>& columns, const char* rawColumn,
                      const std::function<Fields(std::string_view)>& split, std::ostream& out) {
    // The keys are views into columns, which therefore must stay unchanged while the index is in
    // use.
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t c = 0; c < columns.size(); ++c) index.emplace(columns[c], c);
    for (std::size_t c = 0; c < columns.size(); ++c) out << (c ? "," : "") << Cell(columns[c]);
    out << "," << Cell("other") << "," << Cell(rawColumn) << "\n";
    std::vector<const std::string*> row(columns.size());
    std::string other;
    for (const auto& text : texts) {
        const Fields fields = split(text);
        // row points at values inside fields, which die with each round, so the pointers of the
        // round before must be cleared first.
        std::fill(row.begin(), row.end(), nullptr);
        other.clear();
        for (const auto& [key, value] : fields) {
            const auto it = index.find(key);
            // The first value of a key takes the cell; a repeated or unknown key falls through to
            // "other". "level:A,level:B" leaves A under level and "level:B" in "other".
            if (it != index.end() && !row[it->second]) {
                row[it->second] = &value;
                continue;
            }
            if (!other.empty()) other += ',';
            other += key.empty() ? value : key + ":" + value;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) out << (c ? "," : "") << (row[c] ? Cell(*row[c]) : std::string());
        out << "," << Cell(other) << "," << Cell(text) << "\n";
    }
    // Flushed before the test, so that a write error still hidden in the buffer shows in the
    // result.
    out.flush();
    return static_cast<bool>(out);
}

bool CsvExport::Lines(ResearchStore& store, std::ostream& out) {
    // Gathered first: one read keeps the export consistent while the server
    // goes on storing.
    std::unordered_map<std::string, std::string> platforms; // by user, from the profile records
    if (!store.ForEachProfile([&](const std::string& user, const std::string& record) {
            for (const auto& [key, value] : ProfileFields(record))
                if (key == "platform") {
                    platforms[user] = value;
                    break;
                }
        }))
        return false;
    std::vector<std::string> lines;
    // Both reads come before Write, so a failed one returns without even a header in the output.
    if (!store.ForEachLine([&](const std::string& line) { lines.push_back(line); })) return false;
    // The device a line came from, so a study can tell them apart.
    const auto withPlatform = [&](std::string_view line) {
        Fields fields = LineFields(line);
        // LineFields puts the user first when it finds one. The platform goes right behind it,
        // ahead of the line's own pairs, so Write prefers it to a "platform" key in the line,
        // which then ends up in "other".
        if (!fields.empty() && fields.front().first == "user")
            if (const auto it = platforms.find(fields.front().second); it != platforms.end())
                fields.insert(fields.begin() + 1, {"platform", it->second});
        return fields;
    };
    return Write(lines, LineColumns(), "line", withPlatform, out);
}

bool CsvExport::Profiles(ResearchStore& store, std::ostream& out) {
    std::vector<std::string> records;
    if (!store.ForEachProfile([&](const std::string&, const std::string& record) { records.push_back(record); })) return false;
    // No platform lookup is needed here, as a profile record carries its own.
    return Write(records, ProfileColumns(), "record", &ProfileFields, out);
}
