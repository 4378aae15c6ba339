#pragma once
// ---------------------------------------------------------------------------
// CsvExport: the stored lines or profiles as CSV (RFC 4180, "," between
// fields, quotes where needed, CRLF-free "\n" rows) for analysis tools.
//
// Lines: one row per stored line, oldest first, with the columns user,
// platform (from the user's stored profile record; empty when none), timestamp (ISO 8601 local time, "2026-03-05T09:07:41"), number (the
// running number), session, type, level, then one column per further key
// any line carries (the crash details' keys, "bundleVersion", "time"...) in
// the order they first appear, and last the line itself.
// Profiles: user, platform, then one column per further key of the records,
// then the record.
// A text that does not have the expected shape still gets its row: the
// fields that could not be read stay empty and the raw text is there.
// ---------------------------------------------------------------------------
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ResearchStore;

class CsvExport {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>; // key, value in text order

    static bool Lines(ResearchStore& store, std::ostream& out);
    static bool Profiles(ResearchStore& store, std::ostream& out);

    // The fields of one log line: "user", "timestamp", "number", "session",
    // then the key-value pairs after the session ("type", "level", ...).
    static Fields LineFields(std::string_view line);

    // The fields of one profile record: "user", then its key-value pairs.
    static Fields ProfileFields(std::string_view record);

    // One CSV field, quoted when it holds a comma, a quote or a line break.
    static std::string Quote(std::string_view text);

private:
    // "a:1,b:2" -> {a,1},{b,2}; a piece without ':' belongs to the value
    // before it (a decimal comma, or a comma inside a value).
    static void AppendPairs(std::string_view text, Fields& fields);

    // texts[i] split into rows[i]; the columns are `leading`, then every
    // further key in the order it first appears, then rawColumn.
    static bool Write(const std::vector<std::string>& texts, const std::vector<Fields>& rows,
                      const std::vector<std::string>& leading, const char* rawColumn, std::ostream& out);
};
