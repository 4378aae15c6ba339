#pragma once
// ---------------------------------------------------------------------------
// DbConnectionManager: sends batches of Request records to the database web
// service and hands each caller the parsed Responses (or nullopt).
//
//   manager->Query("insert", "scores", R"({"id":"a1","points":12})", "{}",
//                  [](const std::optional<Responses>& r) { ... });
//
// One batch is one HTTP POST to accessData's address; the body is the
// Requests record as compact JSON in UTF-8. With accessData.ufilica() the
// web layer adds HTTP Basic authentication (RFC 7617) from the user name and
// password, sent as ISO-8859-1 bytes (a character beyond U+00FF as '?').
// A network failure or a non-2xx status gives nullopt (logged, in a
// development run only, as "Connection error: " and the web layer's text,
// which never holds the credentials); an answer that is not a Responses
// record gives nullopt as well, at once.
//
// Timeouts: every physics step, while the device reports a network, a
// recorded batch older than connectionTimeout seconds of game clock is
// stopped, its callback gets nullopt and it is dropped. Offline, nothing
// times out. The static Query runs on any host component and is not
// recorded (no timeout beyond the web layer's own).
//
// Main thread only.
// ---------------------------------------------------------------------------
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "toolbox/storage/AccessData.h"
#include "toolbox/storage/PendingRequest.h"
#include "toolbox/storage/Request.h"
#include "toolbox/storage/Requests.h"
#include "toolbox/storage/Responses.h"

namespace ostrane::toolbox::network {

class DbConnectionManager : public engine::Component {
public:
    using Callback = PendingRequest::Action;

    float connectionTimeout = 5.0f;   // seconds of game clock
    AccessData accessData;
    std::vector<std::shared_ptr<PendingRequest>> pendingRequests;

    void Query(const std::string& function, const std::string& table, const std::string& data,
               const std::string& condition, Callback onResponseReceived);
    void Query(const Request& request, Callback onResponseReceived);
    void Query(const std::vector<Request>& requestVector, Callback onResponseReceived);
    static engine::SequenceId Query(engine::Component& host, const AccessData& accessData,
                                    const std::vector<Request>& requestVector, Callback onResponseReceived);

    static std::optional<Request> GenerateRequest(const std::string& function, const std::string& table,
                                                  const std::string& data, const std::string& condition);

    static bool verbose();

    // Takes the [database] settings when no accessData was set.
    void Awake() override;
    void FixedUpdate() override;

private:
    static engine::Sequence Send(AccessData access, std::string body, std::shared_ptr<PendingRequest> pending,
                                 Callback callback);
};

} // namespace ostrane::toolbox::network
