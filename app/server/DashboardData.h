#pragma once
// ---------------------------------------------------------------------------
// DashboardData: what the researchers' dashboard plots, as JSON, from every
// stored line and profile:
//   days       per day of the lines' timestamps: lines and distinct players
//   scenarios  per scenario: crashes and the share with each region injured
//              (CrashStats), and the unreadable crash lines
//   attempts   per player and scenario, the crashes until the first one
//              without injuries: how many players needed 1, 2, ... (and
//              "notYet" for those without a success)
//   pose       per raw pose value of the CRASH lines (rawHead, rawHandsX,
//              rawHandsY, rawBelt, rawFeet): min, max and 20 bin counts
//   latest     the newest 50 lines, as `dump` prints them
//   totals     lines, players (profiles), crashes
// One pass over the lines; texts go out escaped as JSON strings, never as
// markup.
// ---------------------------------------------------------------------------
#include <string>

class ResearchStore;

class DashboardData {
public:
    static constexpr int bins = 20;
    static constexpr int latestCount = 50;

    // The JSON document; false when the store could not be read.
    static bool Collect(ResearchStore& store, std::string& json);
};
