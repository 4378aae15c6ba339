#pragma once
// ---------------------------------------------------------------------------
// ResearchBacklog: the research log's records in the preferences store.
//
//   "BackLog_" + n        a line the server has not taken yet; n runs over
//                         [ProfileManager::downIndex, ProfileManager::upIndex)
//   "PendingVerify_" + n  a line the server has taken from "BackLog_" + n but
//                         has not confirmed yet; the backlog feed never sends
//                         it, VerifyLog resolves it, and a restart verifies it
//                         again
//
// Every change is one atomic, durable Prefs::Commit of the records and the
// bound that covers them, so a kill at any moment loses at most the line
// being written: a bound never points past a line that is not on disk, and
// no line sits at or above upIndex where the next append would overwrite it.
//
// A write the store refuses is owed: kept here in memory, in order, and
// retried by Flush. The bounds in ProfileManager move only once a write has
// reached the disk, so nothing is ever taken for stored that is not.
// Main thread only, like the rest of the log.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ResearchBacklog {
public:
    static constexpr std::string_view linePrefix = "BackLog_";
    static constexpr std::string_view verifyPrefix = "PendingVerify_";

    static std::string LineKey(std::int32_t number);
    // "PendingVerify_" + n for "BackLog_" + n; "" for any other key.
    static std::string VerifyKey(std::string_view lineKey);

    // --- Changes ------------------------------------------------------------
    // Stores the line under LineKey(upIndex) together with upIndex + 1. False
    // when the store refused: the line is owed and goes in with the first
    // successful Flush, after every line owed before it.
    static bool Append(const std::string& line);
    // The server has taken the line stored under key: downIndex + 1, the key
    // deleted and the line kept under its pending-verify key, in one write.
    // False when refused; then nothing has changed and the line stays due.
    static bool Take(const std::string& key, const std::string& line);
    // Moves downIndex past a missing line. False when refused (unchanged).
    static bool Skip();
    // The server has confirmed the line: its record is deleted (owed when
    // refused).
    static void Confirm(const std::string& verifyKey);
    // The server has not confirmed the line: it goes back at the end of the
    // backlog with a new number, and its record is deleted in the same write
    // (owed when refused).
    static void Requeue(const std::string& verifyKey, const std::string& line);

    // --- Owed writes -----------------------------------------------------------
    // Retries the owed writes in order, stopping at the first refusal; true
    // when nothing is owed any more.
    static bool Flush();
    static std::size_t Owed() { return owed.size(); }
    // Lines waiting in memory for the store, oldest first.
    static std::vector<std::string> OwedLines();
    // Forgets the owed writes (tests, a fresh store).
    static void Clear() { owed.clear(); }

    // Every pending-verify record in the store, as key and line.
    static std::vector<std::pair<std::string, std::string>> PendingVerifies();

private:
    struct OwedWrite {
        std::string line;        // appended at the end of the backlog; "" for none
        std::string verifyKey;   // pending-verify record deleted in the same write; "" for none
    };
    static bool Write(const OwedWrite& write);
    static void Owe(OwedWrite write);

    static inline std::deque<OwedWrite> owed;
};
