/*
 * Turns one form body into a status and text, checking in a fixed order: size, form, start-up
 * test, token, fields, then function. Requests that pass become a store operation, and the reply
 * is made in the store's callback; the other outcomes are answered directly through done. The
 * blocking Handle wraps the callback one with a promise, and both log labels come from Label.
 */
#include "app/server/ResearchProtocol.h"

#include <future>
#include <utility>

#include "app/server/Digest.h"
#include "app/server/FormFields.h"
#include "app/server/ResearchStore.h"

namespace {
ResearchProtocol::Reply Answer(int status, std::string body = {}) { return {status, std::move(body)}; }
} // namespace

ResearchProtocol::ResearchProtocol(ResearchStore& store, std::string token, std::string testText, std::size_t maxBody)
    : store(store), token(std::move(token)), testText(std::move(testText)), maxBody(maxBody) {}

namespace {
// Returns views of literals, not of the form's text, so a label stays valid after the body and the
// parsed form are gone.
std::string_view Label(const std::string* function) {
    if (!function) return "-";
    if (*function == "1") return "1";
    if (*function == "2") return "2";
    if (*function == "3") return "3";
    return "-";
}
} // namespace

std::string_view ResearchProtocol::FunctionLabel(std::string_view body) {
    const auto form = FormFields::Parse(body);
    return Label(form ? form->Find("FunctionName") : nullptr);
}

// Blocks until done has run. It must run exactly once: a second set_value would throw, and none at
// all would leave get waiting.
ResearchProtocol::Reply ResearchProtocol::Handle(std::string_view body) const {
    std::promise<Reply> answer;
    auto future = answer.get_future();
    Handle(body, [&answer](Reply reply) { answer.set_value(std::move(reply)); });
    return future.get();
}

std::string_view ResearchProtocol::Handle(std::string_view body, std::function<void(Reply)> done) const {
    if (body.size() > maxBody) {
        done(Answer(400, "request too large"));
        return "-";
    }
    const auto form = FormFields::Parse(body);
    if (!form) {
        done(Answer(400, "malformed form"));
        return "-";
    }
    const std::string* function = form->Find("FunctionName");
    const std::string* data = form->Find("Data");
    const std::string* id = form->Find("IdSetting");
    const std::string_view label = Label(function);

    // An empty testText switches the test off. A test request that does carry a token skips the
    // early 200 and must pass the token check like others.
    const bool isTest = function && *function == "1" && data && !testText.empty() && *data == testText;
    if (isTest && !id) {
        done(Answer(200));
        return label;
    }

    // An empty configured token would let an empty field in: never accept one.
    if (!id || token.empty() || !Digest::SameSecret(*id, token)) {
        done(Answer(403, "forbidden"));
        return label;
    }
    if (!function || !data || data->empty()) {
        done(Answer(400, "missing field"));
        return label;
    }

    ResearchStore::Operation op;
    if (*function == "1") {
        if (isTest) {
            done(Answer(200));
            return label;
        }
        // For "ann;5;7" the separator is at 3, so the user is "ann" and the text stays the whole
        // record. ";5;7" (position 0) and "ann" (no separator) get 400.
        const auto separator = data->find(';');
        if (separator == std::string::npos || separator == 0) {
            done(Answer(400, "profile record without a user"));
            return label;
        }
        op.kind = ResearchStore::Operation::Kind::Profile;
        op.user = data->substr(0, separator);
        op.text = *data;
    } else if (*function == "2") {
        op.kind = ResearchStore::Operation::Kind::Line;
        op.text = *data;
    } else if (*function == "3") {
        op.kind = ResearchStore::Operation::Kind::Verify;
        op.text = *data;
    } else {
        done(Answer(400, "unknown function"));
        return label;
    }
    // Copied first because op is moved into Submit before the callback needs its kind.
    const auto kind = op.kind;
    store.Submit(std::move(op), [kind, done = std::move(done)](const ResearchStore::Outcome& outcome) {
        if (outcome.busy) return done(Answer(503, "store busy"));
        if (outcome.result == ResearchStore::Result::Failed) return done(Answer(500, "store failed"));
        if (kind == ResearchStore::Operation::Kind::Verify) return done(Answer(200, outcome.found ? "1" : "0"));
        done(Answer(200));
    });
    return label;
}
