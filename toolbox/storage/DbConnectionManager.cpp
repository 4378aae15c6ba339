/*
 * Sends batches of database requests to the web service and hands each parsed answer to a
 * callback. The member Query overloads lead to the vector one, which records the batch in
 * pendingRequests and starts Send as a sequence. Send waits for the web request, marks the entry
 * ended and calls back, with nullopt on failure. FixedUpdate removes ended entries and stops those
 * that have run too long.
 */
#include "toolbox/storage/DbConnectionManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "toolbox/storage/TextCodec.h"

namespace ostrane::toolbox::network {

namespace {

// RFC 7617 without a charset parameter: ISO-8859-1 bytes.
std::string Latin1(const std::string& utf8) {
    // "é" (U+00E9) becomes the single byte 0xE9, while a character above U+00FF, such as "€",
    // becomes "?".
    std::string out;
    for (char32_t c : TextCodec::DecodeUtf8(utf8)) out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

std::string Body(const std::vector<Request>& requestVector) {
    const nlohmann::ordered_json json = Requests{requestVector};
    return json.dump();
}

} // namespace

bool DbConnectionManager::verbose() { return engine::Platform::isEditor; }

std::optional<Request> DbConnectionManager::GenerateRequest(const std::string& function, const std::string& table,
                                                            const std::string& data, const std::string& condition) {
    // Without a function or table there is no request, and the Query overload built on this
    // returns without calling the callback.
    if (function.empty() || table.empty()) return std::nullopt;
    return Request{function, table, data, condition};
}

void DbConnectionManager::Query(const std::string& function, const std::string& table, const std::string& data,
                                const std::string& condition, Callback onResponseReceived) {
    if (auto request = GenerateRequest(function, table, data, condition)) Query(*request, std::move(onResponseReceived));
}

void DbConnectionManager::Query(const Request& request, Callback onResponseReceived) {
    if (request.type.empty() || request.dataType.empty()) return;
    Query(std::vector<Request>{request}, std::move(onResponseReceived));
}

void DbConnectionManager::Query(const std::vector<Request>& requestVector, Callback onResponseReceived) {
    auto pending = std::make_shared<PendingRequest>(static_cast<float>(engine::Time::time), std::move(onResponseReceived));
    pendingRequests.push_back(pending);
    // The sequence id is kept in the entry so that FixedUpdate can stop this batch when it times
    // out.
    pending->sequence = StartSequence(Send(accessData, Body(requestVector), pending, nullptr));
}

// This overload records no PendingRequest, so the timeout in FixedUpdate does not cover it; the
// sequence runs on the given host.
engine::SequenceId DbConnectionManager::Query(engine::Component& host, const AccessData& accessData,
                                              const std::vector<Request>& requestVector, Callback onResponseReceived) {
    return host.StartSequence(Send(accessData, Body(requestVector), nullptr, std::move(onResponseReceived)));
}

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references could dangle after co_await.
engine::Sequence DbConnectionManager::Send(AccessData access, std::string body, std::shared_ptr<PendingRequest> pending,
                                           Callback callback) {
    std::shared_ptr<engine::WebRequest> web;
    if (access.ufilica()) {
        web = engine::WebRequest::Post(access.patemi(), std::move(body), {},
                                       engine::WebRequest::BasicAuth{Latin1(access.temeri()), Latin1(access.astedi())});
    } else {
        web = engine::WebRequest::Post(access.patemi(), std::move(body));
    }
    co_await web;
    // The callback of a recorded batch is read from its entry: a batch ends
    // either here or by its timeout, never both.
    const Callback& tell = pending ? pending->action() : callback;
    std::optional<Responses> responses;
    if (!web->Succeeded()) {
        if (verbose()) engine::Log::Debug("Connection error: " + web->error);
    } else {
        responses = Responses::Parse(web->body);
        if (!responses) engine::Log::Warning("database: the service's answer is not a Responses record");
    }
    // Marked before the callback runs, so the entry already counts as finished during it.
    if (pending) pending->isEnded = true;
    if (tell) tell(responses);
}

void DbConnectionManager::Awake() {
    // An address set before Awake is kept; the settings are read only when there is none.
    if (accessData.patemi().empty()) accessData = AccessData::FromSettings();
}

void DbConnectionManager::FixedUpdate() {
    // While the network is unreachable, batches are neither expired nor cleared from the list.
    if (!engine::Network::IsReachable()) return;
    const float now = static_cast<float>(engine::Time::time);
    std::vector<std::shared_ptr<PendingRequest>> expired;
    for (std::size_t i = pendingRequests.size(); i-- > 0;) {
        auto& entry = pendingRequests[i];
        if (entry->isEnded) {
            pendingRequests.erase(pendingRequests.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (entry->ElapsedTime(now) > connectionTimeout) {
            // Stopping the sequence keeps a late answer from calling back after the timeout has
            // been reported.
            StopSequence(entry->sequence);
            entry->isEnded = true;
            // The entry is a reference into pendingRequests, so the shared pointer has to be
            // copied before the erase; the copy keeps the batch alive for its callback.
            expired.push_back(entry);
            pendingRequests.erase(pendingRequests.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Callbacks last: one may start a new batch.
    for (auto& entry : expired) entry->InvokeActionWithNull();
}

} // namespace ostrane::toolbox::network
