/*
 * Runs store operations one by one through the virtual per-record calls, for stores without a
 * batching of their own.
 */
#include "app/server/ResearchStore.h"

std::vector<ResearchStore::Outcome> ResearchStore::ApplyBatch(const std::vector<Operation>& operations) {
    std::vector<Outcome> outcomes(operations.size());
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Operation& op = operations[i];
        Outcome& out = outcomes[i];
        switch (op.kind) {
        case Operation::Kind::Line: out.result = StoreLine(op.text); break;
        case Operation::Kind::Profile: out.result = StoreProfile(op.user, op.text) ? Result::Stored : Result::Failed; break;
        case Operation::Kind::Verify: {
            const auto found = HasLine(op.text);
            // An absent line is still an answer: Stored with found false. Only nullopt gives
            // Failed.
            out.result = found ? Result::Stored : Result::Failed;
            out.found = found.value_or(false);
            break;
        }
        }
    }
    return outcomes;
}

void ResearchStore::Submit(Operation operation, std::function<void(const Outcome&)> done) {
    // front() relies on an overriding ApplyBatch also returning one outcome per operation.
    const auto outcomes = ApplyBatch({std::move(operation)});
    done(outcomes.front());
}
