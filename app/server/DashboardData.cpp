/*
 * Reads the whole store and turns it into one JSON text for the charts. A single callback over the
 * lines updates all tallies side by side: CrashStats, the days, the raw pose values, the crashes
 * per player and scenario, and a short queue of recent lines. Afterwards the profiles are counted
 * and the tallies are converted into the document. The attempts and the recent lines depend on
 * order, so the lines must arrive oldest first.
 */
#include "app/server/DashboardData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "app/server/CrashStats.h"
#include "app/server/CsvExport.h"
#include "app/server/ResearchStore.h"
#include "app/server/ServerApp.h"

namespace {

constexpr std::array<const char*, 5> poseKeys = {"rawHead", "rawHandsX", "rawHandsY", "rawBelt", "rawFeet"};

// A key can occur twice in a line; the first one wins, as in the CSV columns. The pointer reaches
// into fields and is good only while that vector lives unchanged.
const std::string* Field(const CsvExport::Fields& fields, std::string_view key) {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

bool Number(const std::string& text, double& out) {
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.'); // a device's decimal comma
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    // The whole text has to be a number: "1,5" gives 1.5, while "1.5m", an empty text, inf and nan
    // are refused. Non-finite values would spoil the minimum, the maximum and the bin width.
    return !t.empty() && end == t.c_str() + t.size() && std::isfinite(out);
}

// "A", "B" or "" as CrashStats reads the level.
std::string ScenarioOf(const std::string* level) {
    if (!level) return {};
    if (*level == "SCN_A" || *level == "Altuvo_Male" || *level == "Altuvo_Female") return "A";
    if (*level == "SCN_B" || (level->size() > 4 && level->compare(level->size() - 4, 4, "_Alt") == 0)) return "B";
    return {};
}

} // namespace

bool DashboardData::Collect(ResearchStore& store, std::string& json) {
    CrashStats stats;
    std::map<std::string, std::pair<long long, std::set<std::string>>> days; // date -> lines, users
    std::map<std::pair<std::string, std::string>, long long> tries;        // (user, scenario) -> crashes so far
    std::map<std::pair<std::string, std::string>, long long> solvedAfter;  // -> crashes until the first success
    std::array<std::vector<double>, poseKeys.size()> pose;
    std::deque<std::string> latest;
    long long lines = 0, crashes = 0;
    const bool ok = store.ForEachLine([&](const std::string& line) {
        ++lines;
        stats.Add(line);
        latest.push_back(ServerApp::Printable(line));
        if (latest.size() > static_cast<std::size_t>(latestCount)) latest.pop_front();
        const CsvExport::Fields fields = CsvExport::LineFields(line);
        const std::string* user = Field(fields, "user");
        // The length is checked before character 4 is read. "2026-03-05T09:07:41" counts towards
        // the day "2026-03-05"; a line without such a stamp is missing from the days but still
        // counts in the totals.
        if (const std::string* stamp = Field(fields, "timestamp"); stamp && stamp->size() >= 10 && (*stamp)[4] == '-') {
            auto& day = days[stamp->substr(0, 10)];
            ++day.first;
            if (user) day.second.insert(*user);
        }
        const std::string* type = Field(fields, "type");
        if (!type || *type != "CRASH") return;
        ++crashes;
        for (std::size_t k = 0; k < poseKeys.size(); ++k)
            if (const std::string* v = Field(fields, poseKeys[k]); v)
                if (double d = 0; Number(*v, d)) pose[k].push_back(d);
        const std::string scenario = ScenarioOf(Field(fields, "level"));
        if (!user || scenario.empty()) return;
        const auto key = std::make_pair(*user, scenario);
        const long long n = ++tries[key];
        auto flag = [&](const char* name) {
            const std::string* v = Field(fields, name);
            return v && *v == "1";
        };
        // n already includes this crash, so a success at the first try is stored as 1. Later
        // successes change nothing: the crashes injured, injured, clean, injured leave tries at 4
        // and solvedAfter at 3.
        if (flag("head") && flag("hands") && flag("belt") && flag("feet") && !solvedAfter.count(key)) solvedAfter[key] = n;
    });
    if (!ok) return false;
    long long players = 0;
    if (!store.ForEachProfile([&](const std::string&, const std::string&) { ++players; })) return false;

    nlohmann::json doc;
    doc["totals"] = {{"lines", lines}, {"players", players}, {"crashes", crashes}};
    nlohmann::json dayList = nlohmann::json::array();
    for (const auto& [date, value] : days)
        dayList.push_back({{"date", date}, {"lines", value.first}, {"players", value.second.size()}});
    doc["days"] = dayList;
    // Has to keep the order of the region indexes in CrashStats; the script looks the shares up by
    // these names.
    static const char* regionNames[] = {"skull", "arms", "abdomen", "legs"};
    nlohmann::json scenarios = nlohmann::json::array();
    for (int s = 0; s < CrashStats::scenarioCount; ++s) {
        const auto& tally = stats.scenarios[static_cast<std::size_t>(s)];
        nlohmann::json injured;
        for (int r = 0; r < CrashStats::regionCount; ++r)
            injured[regionNames[r]] =
                tally.crashes ? static_cast<double>(tally.injured[static_cast<std::size_t>(r)]) / static_cast<double>(tally.crashes) : 0.0;
        scenarios.push_back({{"scenario", s == 0 ? "A" : "B"}, {"crashes", tally.crashes}, {"injured", injured}});
    }
    doc["scenarios"] = scenarios;
    doc["unreadable"] = stats.unreadable;
    nlohmann::json attempts;
    for (const char* scenario : {"A", "B"}) {
        // Sorted by the number of crashes: players who needed 1, 3 and 3 give one entry for 1 with
        // one player and one for 3 with two.
        std::map<long long, long long> histogram;
        long long notYet = 0;
        for (const auto& [key, n] : tries) {
            if (key.second != scenario) continue;
            const auto solved = solvedAfter.find(key);
            if (solved == solvedAfter.end()) ++notYet;
            else ++histogram[solved->second];
        }
        nlohmann::json counts = nlohmann::json::array();
        for (const auto& [n, players] : histogram) counts.push_back({{"attempts", n}, {"players", players}});
        attempts[scenario] = {{"solved", counts}, {"notYet", notYet}};
    }
    doc["attempts"] = attempts;
    nlohmann::json poseList = nlohmann::json::array();
    for (std::size_t k = 0; k < poseKeys.size(); ++k) {
        const auto& values = pose[k];
        std::vector<long long> counts(bins, 0);
        double low = 0, high = 0;
        if (!values.empty()) {
            low = *std::min_element(values.begin(), values.end());
            high = *std::max_element(values.begin(), values.end());
            // Equal values would give a width of 0 and a division by it; with 1.0 they all land in
            // bin 0.
            const double width = high > low ? (high - low) / bins : 1.0;
            // For values from 0 to 1 the width is 0.05, so 0.12 falls into bin 2. The highest
            // value computes to 20 and is clamped into the last bin, 19.
            for (const double v : values) ++counts[static_cast<std::size_t>(std::clamp(static_cast<int>((v - low) / width), 0, bins - 1))];
        }
        poseList.push_back({{"key", poseKeys[k]}, {"min", low}, {"max", high}, {"count", values.size()}, {"bins", counts}});
    }
    doc["pose"] = poseList;
    doc["latest"] = nlohmann::json(std::vector<std::string>(latest.rbegin(), latest.rend()));
    // Printable leaves bytes over 0x7f alone; the dump of a line that is not
    // UTF-8 is replaced rather than failing the whole document.
    json = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
}
