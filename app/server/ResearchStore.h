#pragma once
// ---------------------------------------------------------------------------
// ResearchStore: where the research server keeps what the game sends.
//
// Two kinds of record: log lines, each kept once however often it arrives
// (the game sends every line at least twice), in arrival order; and one
// profile record per user, replaced by each new one. Every operation is
// durable when it returns success and is safe to call from several request
// threads at once. A failure is reported (and logged once by the store) so
// the server can answer with an error and the game keeps the line.
// ---------------------------------------------------------------------------
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ResearchStore {
public:
    enum class Result : int { Stored = 0, Duplicate = 1, Failed = 2 };

    virtual ~ResearchStore() = default;

    // Stores the line unless the very same line is already stored.
    virtual Result StoreLine(std::string_view line) = 0;

    // Whether a stored line has exactly this verify form (the line with every
    // ',' replaced by ';', see Digest::VerifyForm); nullopt when the store
    // failed.
    virtual std::optional<bool> HasLine(std::string_view verifyForm) = 0;

    // Stores the user's profile record, replacing the one stored before.
    virtual bool StoreProfile(std::string_view user, std::string_view record) = 0;

    // Every stored line, oldest first; false when the store failed (the lines
    // visited so far were good).
    virtual bool ForEachLine(const std::function<void(const std::string& line)>& visit) = 0;

    // Every stored profile, by user.
    virtual bool ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) = 0;

    // One request's work for the store, for batching.
    struct Operation {
        enum class Kind : int { Line = 0, Verify = 1, Profile = 2 };
        Kind kind = Kind::Line;
        std::string text; // the line, the verify form or the profile record
        std::string user; // Profile only
    };
    struct Outcome {
        Result result = Result::Failed; // Verify: Stored when it could be answered
        bool found = false;             // Verify: a stored line has that form
        bool busy = false;              // not answered within the store's deadline
    };

    // Carries out the operations in one transaction with one sync: every
    // outcome is durable (or Failed) when this returns. This default runs
    // them one by one; a store that can do better overrides it.
    virtual std::vector<Outcome> ApplyBatch(const std::vector<Operation>& operations);

    // ApplyBatch in two steps, for a caller that overlaps the sync of one
    // batch with the work of the next: CommitBatch carries the batch out in
    // one transaction whose outcomes may not be durable yet; they are once a
    // later SyncCommitted returns true (false: none of the batches committed
    // since the last good sync may be acknowledged). SyncCommitted may run on
    // another thread while a CommitBatch is under way. The defaults suit a
    // store whose commits are durable as they return.
    virtual std::vector<Outcome> CommitBatch(const std::vector<Operation>& operations) { return ApplyBatch(operations); }
    virtual bool SyncCommitted() { return true; }

    // Carries out one operation and calls done with its outcome exactly once:
    // here at once on the calling thread; a batching store (GroupCommitter)
    // calls it later from its own thread.
    virtual void Submit(Operation operation, std::function<void(const Outcome&)> done);
};
