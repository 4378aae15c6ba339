/*
 * Moves log lines through the preferences store: a line is appended at upIndex, taken at downIndex
 * into a pending-verify record, then either confirmed and deleted or requeued at the end. Append,
 * Confirm and Requeue go through Write, and what it refuses waits in the shared owed queue, which
 * Flush drains from the front. Take and Skip commit directly and never queue, so a refusal leaves
 * their step to be repeated. In both paths the index in memory moves only after Commit succeeds.
 */
#include "profile/ResearchBacklog.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "profile/ProfileManager.h"
#include "profile/ResearchRecord.h"

namespace {

using Writes = std::vector<std::pair<std::string, std::optional<engine::Prefs::Value>>>;

} // namespace

std::string ResearchBacklog::LineKey(std::int32_t number) {
    return std::string(linePrefix) + ResearchRecord::Integer(number);
}

// The digits are carried over as text, so "BackLog_12" gives "PendingVerify_12". The bare prefix
// is turned away by its length, because all_of would accept an empty number.
std::string ResearchBacklog::VerifyKey(std::string_view lineKey) {
    if (lineKey.size() <= linePrefix.size() || lineKey.substr(0, linePrefix.size()) != linePrefix) return "";
    const std::string_view number = lineKey.substr(linePrefix.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return "";
    return std::string(verifyPrefix) + std::string(number);
}

// --- Changes -------------------------------------------------------------------------

bool ResearchBacklog::Append(const std::string& line) {
    // Behind an owed line the new one must wait its turn, or the backlog
    // order (and the server's arrival order) would no longer be the log's.
    if (!owed.empty()) {
        Owe({line, ""});
        return Flush();
    }
    if (Write({line, ""})) return true;
    Owe({line, ""});
    engine::Log::Error("research log: a line could not be stored; it is kept in memory and retried");
    return false;
}

bool ResearchBacklog::Take(const std::string& key, const std::string& line) {
    const std::string verifyKey = VerifyKey(key);
    // With downIndex 4 and key "BackLog_4", one commit stores downIndex 5, deletes "BackLog_4" and
    // writes "PendingVerify_4". Split into separate commits, a kill between them could lose the
    // line or send it twice.
    Writes writes = {{"downIndex", ProfileManager::downIndex + 1}, {key, std::nullopt}};
    if (!verifyKey.empty()) writes.emplace_back(verifyKey, line);
    if (!engine::Prefs::Commit(writes)) {
        engine::Log::Error("research log: a line the server took could not be marked as sent; it is sent again");
        return false;
    }
    ++ProfileManager::downIndex;
    return true;
}

bool ResearchBacklog::Skip() {
    if (!engine::Prefs::Commit({{"downIndex", ProfileManager::downIndex + 1}})) {
        engine::Log::Error("research log: moving past a missing backlog line could not be stored; retried later");
        return false;
    }
    ++ProfileManager::downIndex;
    return true;
}

void ResearchBacklog::Confirm(const std::string& verifyKey) {
    if (verifyKey.empty()) return;
    if (owed.empty() && Write({"", verifyKey})) return;
    // Reached when older writes are owed or the direct write failed; Flush then tries again at
    // once, in queue order.
    Owe({"", verifyKey});
    Flush();
}

void ResearchBacklog::Requeue(const std::string& verifyKey, const std::string& line) {
    if (owed.empty() && Write({line, verifyKey})) return;
    Owe({line, verifyKey});
    if (!Flush()) engine::Log::Error("research log: an unconfirmed line could not be queued again; it is kept in memory and retried");
}

// --- Owed writes ------------------------------------------------------------------------

bool ResearchBacklog::Flush() {
    while (!owed.empty()) {
        if (!Write(owed.front())) return false;
        // Popped only after a successful write, so a refused entry stays in front and keeps its
        // place.
        owed.pop_front();
        if (owed.empty()) engine::Log::Info("research log: the lines kept in memory are stored now");
    }
    return true;
}

std::vector<std::string> ResearchBacklog::OwedLines() {
    std::vector<std::string> lines;
    for (const OwedWrite& w : owed)
        if (!w.line.empty()) lines.push_back(w.line);
    return lines;
}

std::vector<std::pair<std::string, std::string>> ResearchBacklog::PendingVerifies() {
    std::vector<std::pair<std::string, std::string>> records;
    for (auto& [key, value] : engine::Prefs::List()) {
        if (key.size() <= verifyPrefix.size() || key.compare(0, verifyPrefix.size(), verifyPrefix) != 0) continue;
        records.emplace_back(std::move(key), std::move(value));
    }
    return records;
}

bool ResearchBacklog::Write(const OwedWrite& w) {
    Writes writes;
    if (!w.line.empty()) {
        // The number is read here, not when the line is owed: with upIndex 7, two owed lines
        // become "BackLog_7" and "BackLog_8".
        writes.emplace_back(LineKey(ProfileManager::upIndex), w.line);
        writes.emplace_back("upIndex", ProfileManager::upIndex + 1);
    }
    if (!w.verifyKey.empty()) writes.emplace_back(w.verifyKey, std::nullopt);
    if (writes.empty()) return true;
    if (!engine::Prefs::Commit(writes)) return false;
    if (!w.line.empty()) ++ProfileManager::upIndex;
    return true;
}

void ResearchBacklog::Owe(OwedWrite write) { owed.push_back(std::move(write)); }
