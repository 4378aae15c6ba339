#pragma once
// ---------------------------------------------------------------------------
// CsvExport: the stored lines or profiles as CSV (RFC 4180, "," between
// fields, quotes where needed, CRLF-free "\n" rows) for analysis tools.
//
// Lines: one row per stored line, oldest first, with a fixed set of columns:
// user, platform (from the user's stored profile record; empty when none),
// timestamp (ISO 8601 local time, "2026-03-05T09:07:41"), number (the
// running number), session, type, level, time, bundleVersion, the crash
// details' keys (lineColumns), then "other" with every further key:value
// of the line (joined by ",", as in the line), and last the line itself.
// Profiles: user, the keys of the profile record (profileColumns), other,
// then the record. A key given twice in one text: the first one has the
// column, the others go to "other". A text that does not have the expected
// shape still gets its row: the fields that could not be read stay empty
// and the raw text is there.
//
// Every cell is safe to open in a spreadsheet: bytes that are not UTF-8
// (and control characters other than tab and line breaks) are written as
// \xHH with "\" doubled, as `dump` writes them; a cell that starts with
// = + - @, a tab or a carriage return and is not a plain number gets a
// leading apostrophe, so it is never taken for a formula.
// ---------------------------------------------------------------------------
#include <iosfwd>
#include <functional>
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

    // One cell as written: escaped, neutralised and quoted as above.
    static std::string Cell(std::string_view text);

    static const std::vector<std::string>& LineColumns();    // without "other" and "line"
    static const std::vector<std::string>& ProfileColumns(); // without "other" and "record"

private:
    // "a:1,b:2" -> {a,1},{b,2}; a piece without ':' belongs to the value
    // before it (a decimal comma, or a comma inside a value).
    static void AppendPairs(std::string_view text, Fields& fields);

    static bool Write(const std::vector<std::string>& texts, const std::vector<std::string>& columns,
                      const char* rawColumn, const std::function<Fields(std::string_view)>& split, std::ostream& out);
};
