#include "app/server/CsvExport.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "app/server/ResearchStore.h"

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "[05/03/2026][09:07:41]" -> "2026-03-05T09:07:41"; anything else as it is.
std::string IsoTime(std::string_view stamp) {
    if (stamp.size() < 21 || stamp.front() != '[' || stamp.back() != ']') return std::string(stamp);
    const auto middle = stamp.find("][");
    if (middle == std::string_view::npos) return std::string(stamp);
    const std::string_view date = stamp.substr(1, middle - 1);
    const std::string_view time = stamp.substr(middle + 2, stamp.size() - middle - 3);
    if (date.size() < 10 || date[2] != '/' || date[5] != '/' || time.size() != 8 || time[2] != ':' || time[5] != ':')
        return std::string(stamp);
    const std::string_view day = date.substr(0, 2), month = date.substr(3, 2), year = date.substr(6);
    if (!AllDigits(day) || !AllDigits(month) || !AllDigits(year) || !AllDigits(time.substr(0, 2)) ||
        !AllDigits(time.substr(3, 2)) || !AllDigits(time.substr(6, 2)))
        return std::string(stamp);
    return std::string(year) + "-" + std::string(month) + "-" + std::string(day) + "T" + std::string(time);
}

} // namespace

void CsvExport::AppendPairs(std::string_view text, Fields& fields) {
    std::size_t start = 0;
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

CsvExport::Fields CsvExport::LineFields(std::string_view line) {
    constexpr std::string_view sessionKey = ";sessionId:";
    Fields fields;
    const auto userEnd = line.find(';');
    if (userEnd == std::string_view::npos) return fields;
    fields.emplace_back("user", std::string(line.substr(0, userEnd)));
    const auto session = line.find(sessionKey, userEnd);
    if (session == std::string_view::npos) return fields;
    if (session > userEnd) {
        // Between the user and the session: "[date][time][NN]".
        const std::string_view stamped = line.substr(userEnd + 1, session - userEnd - 1);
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
    fields.emplace_back("session", std::string(rest.substr(0, comma)));
    if (comma != std::string_view::npos) AppendPairs(rest.substr(comma + 1), fields);
    return fields;
}

CsvExport::Fields CsvExport::ProfileFields(std::string_view record) {
    Fields fields;
    const auto userEnd = record.find(';');
    fields.emplace_back("user", std::string(record.substr(0, userEnd)));
    if (userEnd != std::string_view::npos) AppendPairs(record.substr(userEnd + 1), fields);
    return fields;
}

std::string CsvExport::Quote(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

bool CsvExport::Write(const std::vector<std::string>& texts, const std::vector<Fields>& rows,
                      const std::vector<std::string>& leading, const char* rawColumn, std::ostream& out) {
    std::vector<std::string> columns = leading;
    for (const Fields& row : rows) {
        for (const auto& [key, value] : row)
            if (std::find(columns.begin(), columns.end(), key) == columns.end()) columns.push_back(key);
    }
    for (std::size_t c = 0; c < columns.size(); ++c) out << (c ? "," : "") << Quote(columns[c].empty() ? "unnamed" : columns[c]);
    out << "," << rawColumn << "\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A key given twice in one text: the first one counts.
            const auto it = std::find_if(rows[r].begin(), rows[r].end(), [&](const auto& f) { return f.first == columns[c]; });
            out << (c ? "," : "") << (it == rows[r].end() ? std::string() : Quote(it->second));
        }
        out << "," << Quote(texts[r]) << "\n";
    }
    out.flush();
    return static_cast<bool>(out);
}

bool CsvExport::Lines(ResearchStore& store, std::ostream& out) {
    // Gathered first: the columns depend on every line, and one read keeps
    // the export consistent while the server goes on storing.
    std::map<std::string, std::string> platforms;   // by user
    if (!store.ForEachProfile([&](const std::string& user, const std::string& record) {
            for (const auto& [key, value] : ProfileFields(record))
                if (key == "platform") {
                    platforms[user] = value;
                    break;
                }
        }))
        return false;
    std::vector<std::string> lines;
    if (!store.ForEachLine([&](const std::string& line) { lines.push_back(line); })) return false;
    std::vector<Fields> rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines) {
        rows.push_back(LineFields(line));
        // The device the line came from, so a study can tell them apart.
        if (!rows.back().empty() && rows.back().front().first == "user") {
            const auto it = platforms.find(rows.back().front().second);
            if (it != platforms.end()) rows.back().insert(rows.back().begin() + 1, {"platform", it->second});
        }
    }
    return Write(lines, rows, {"user", "platform", "timestamp", "number", "session", "type", "level"}, "line", out);
}

bool CsvExport::Profiles(ResearchStore& store, std::ostream& out) {
    std::vector<std::string> records;
    if (!store.ForEachProfile([&](const std::string&, const std::string& record) { records.push_back(record); })) return false;
    std::vector<Fields> rows;
    rows.reserve(records.size());
    for (const std::string& record : records) rows.push_back(ProfileFields(record));
    return Write(records, rows, {"user", "platform"}, "record", out);
}
