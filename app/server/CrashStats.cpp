/*
 * Tallies crash outcomes from stored records and renders them as text. Collect reads the profiles
 * first, which fills platformOf, then passes every line to Add, which splits it with
 * CsvExport::LineFields and raises the counters in scenarios and platforms, or unreadable. Report
 * only reads those counters and uses Share for the percentages. Nothing resets the counters, so a
 * second Collect on the same object would count everything again.
 */
#include "app/server/CrashStats.h"

#include <algorithm>
#include <optional>

#include "app/server/CsvExport.h"
#include "app/server/ResearchStore.h"

namespace {

// The result points into fields and is valid only while that vector lives unchanged.
const std::string* Find(const CsvExport::Fields& fields, std::string_view key) {
    // A key given twice: the first one counts, as in the CSV export.
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
    return it == fields.end() ? nullptr : &it->second;
}

// A missing key and a value other than "0" or "1" both give nullopt, so in Add "!flag" means
// unreadable, while "!*flag" means the flag is 0.
std::optional<bool> Flag(const CsvExport::Fields& fields, std::string_view key) {
    const std::string* value = Find(fields, key);
    if (!value) return std::nullopt;
    if (*value == "1") return true;
    if (*value == "0") return false;
    return std::nullopt;
}

std::optional<CrashStats::Scenario> ScenarioOf(const std::string& level) {
    constexpr std::string_view altSuffix = "_Alt";
    if (level == "SCN_A" || level == "Altuvo_Male" || level == "Altuvo_Female") return CrashStats::Scenario::A;
    if (level == "SCN_B") return CrashStats::Scenario::B;
    // The size test comes first to keep the subtraction from wrapping below zero. It is strict, so
    // a bare "_Alt" is no scene name.
    if (level.size() > altSuffix.size() && level.compare(level.size() - altSuffix.size(), altSuffix.size(), altSuffix) == 0)
        return CrashStats::Scenario::B;
    return std::nullopt;
}

std::string Right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace

void CrashStats::Add(std::string_view line) {
    const auto fields = CsvExport::LineFields(line);
    const std::string* type = Find(fields, "type");
    if (!type) {
        // A head too damaged to split may still be a crash: count it as one
        // that could not be read rather than let it vanish from the totals.
        if (line.find("type:CRASH") != std::string_view::npos) ++unreadable;
        return;
    }
    if (*type != "CRASH") return;
    const std::string* level = Find(fields, "level");
    const auto scenario = level ? ScenarioOf(*level) : std::nullopt;
    const auto head = Flag(fields, "head"), hands = Flag(fields, "hands");
    const auto belt = Flag(fields, "belt"), feet = Flag(fields, "feet");
    // All checks come before the first counter, so a line is either counted in full or only as
    // unreadable.
    if (!scenario || !head || !hands || !belt || !feet) {
        ++unreadable;
        return;
    }
    Tally& tally = scenarios[static_cast<int>(*scenario)];
    ++tally.crashes;
    const std::string* user = Find(fields, "user");
    const auto known = user ? platformOf.find(*user) : platformOf.end();
    // Each readable crash adds one here and one to its scenario, so both sets of crash counts have
    // the same sum.
    ++platforms[known == platformOf.end() ? std::string("unknown") : known->second].crashes;
    // Each condition adds 0 or 1. With head 1 and hands 0 only the arms count among skull and
    // arms; with head 0 both do.
    tally.injured[static_cast<int>(Region::Skull)] += !*head;
    tally.injured[static_cast<int>(Region::Arms)] += !(*head && *hands);
    tally.injured[static_cast<int>(Region::Abdomen)] += !*belt;
    tally.injured[static_cast<int>(Region::Legs)] += !*feet;
}

// Call it once per user, as each call adds a player. A missing or empty platform goes to
// "unknown", the same row that takes crashes without a profile.
void CrashStats::AddProfile(std::string_view user, std::string_view record) {
    const auto fields = CsvExport::ProfileFields(record);
    const std::string* platform = Find(fields, "platform");
    const std::string name = platform && !platform->empty() ? *platform : std::string("unknown");
    platformOf[std::string(user)] = name;
    ++platforms[name].players;
}

bool CrashStats::Collect(ResearchStore& store) {
    if (!store.ForEachProfile([&](const std::string& user, const std::string& record) { AddProfile(user, record); }))
        return false;
    return store.ForEachLine([&](const std::string& line) { Add(line); });
}

// Adding half of whole before the division rounds half up. 3 of 8 gives (3000 + 4) / 8 = 375
// tenths, "37.5%"; 2 of 3 gives (2000 + 1) / 3 = 667, "66.7%".
std::string CrashStats::Share(long long part, long long whole) {
    if (whole <= 0) return "-";
    // In whole tenths of a percent, so the text never depends on the locale
    // or on how a binary fraction happens to round.
    const long long tenths = (part * 1000 + whole / 2) / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

std::string CrashStats::Report() const {
    constexpr std::size_t countWidth = 9, shareWidth = 9;
    static const char* const regionNames[regionCount] = {"skull", "arms", "abdomen", "legs"};
    static const char* const scenarioNames[scenarioCount] = {"A", "B"};
    std::string out = "Crashes per scenario, and the share of them with each region injured\n";
    out += "scenario" + Right("crashes", countWidth);
    for (const char* region : regionNames) out += Right(region, shareWidth);
    out += "\n";
    for (int s = 0; s < scenarioCount; ++s) {
        const Tally& tally = scenarios[s];
        // The heading "scenario" is 8 wide and the names are one letter, hence 7 spaces; a longer
        // name would shift the row.
        out += std::string(scenarioNames[s]) + std::string(8 - 1, ' ') + Right(std::to_string(tally.crashes), countWidth);
        for (int r = 0; r < regionCount; ++r) out += Right(Share(tally.injured[r], tally.crashes), shareWidth);
        out += "\n";
    }
    out += "unreadable crash lines: " + std::to_string(unreadable) + "\n";
    if (platforms.empty()) return out;
    constexpr std::size_t platformWidth = 16;
    out += "Players and crashes per platform\n";
    out += "platform" + std::string(platformWidth - 8, ' ') + Right("players", countWidth) + Right("crashes", countWidth) + "\n";
    for (const auto& [name, tally] : platforms) {
        // A name of 16 characters or more is not cut; it pushes its numbers to the right instead.
        const std::string padded = name.size() >= platformWidth ? name : name + std::string(platformWidth - name.size(), ' ');
        out += padded + Right(std::to_string(tally.players), countWidth) + Right(std::to_string(tally.crashes), countWidth) + "\n";
    }
    return out;
}
