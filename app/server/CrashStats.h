#pragma once
// ---------------------------------------------------------------------------
// CrashStats: how the played crashes came out, per scenario, for `stats`.
//
// A CRASH line counts in scenario A or B by its level ("SCN_A", "SCN_B";
// a scene name is taken too: one ending in "_Alt" is B, "Altuvo_Male" and
// "Altuvo_Female" are A). Its injuries follow from the posture flags of the
// crash details, as the game decides them on the results screen:
//   skull    injured when head is 0
//   arms     injured unless head and hands are both 1
//   abdomen  injured when belt is 0
//   legs     injured when feet is 0
// A CRASH line without a known level or with a flag other than "0" or "1"
// is counted apart as unreadable, never guessed into a scenario. Lines of
// other types are not crashes and are passed over.
//
// Players and readable crashes are also counted per platform, the profile
// record's "platform" value ("MOBILE_AND", "DESKTOP_LINUX", "WEB", ...); a
// crash whose user has no stored profile counts under "unknown".
// ---------------------------------------------------------------------------
#include <array>
#include <map>
#include <string>
#include <string_view>

class ResearchStore;

class CrashStats {
public:
    enum class Scenario : int { A = 0, B = 1 };
    enum class Region : int { Skull = 0, Arms = 1, Abdomen = 2, Legs = 3 };
    static constexpr int scenarioCount = 2;
    static constexpr int regionCount = 4;

    struct Tally {
        long long crashes = 0;
        std::array<long long, regionCount> injured{}; // crashes with the region injured, by Region
    };

    std::array<Tally, scenarioCount> scenarios{}; // by Scenario
    long long unreadable = 0;                     // CRASH lines that could not be read

    struct PlatformTally {
        long long players = 0;
        long long crashes = 0;
    };
    std::map<std::string, PlatformTally> platforms;   // by platform value
    std::map<std::string, std::string> platformOf;    // by user, from the profile records

    // Counts one stored profile record (before the lines, so their crashes
    // find their platform).
    void AddProfile(std::string_view user, std::string_view record);

    // Counts one stored line.
    void Add(std::string_view line);

    // Counts every stored profile and line; false when the store failed (the
    // counts then cover only what was read before).
    bool Collect(ResearchStore& store);

    // The table `stats` prints: a header, one row per scenario with its
    // crash count and the share injured of each region, the count of
    // unreadable crash lines, then the players and crashes per platform.
    std::string Report() const;

    // part of whole as a percentage with one decimal, rounded half up,
    // "37.5%"; "-" when whole is 0 (no crash, no share).
    static std::string Share(long long part, long long whole);
};
