#pragma once
// ---------------------------------------------------------------------------
// WebRequest: one HTTP exchange and its outcome. The request starts when it
// is made and runs in the background of the frames (WebService polls it
// once a frame, never blocking); the caller keeps the handle and waits:
//
//   auto r = engine::WebRequest::PostForm(url, {{"FunctionName", "2"}, {"Data", line}});
//   co_await r;                                  // inside an engine::Sequence
//   if (!r->error.empty()) engine::Log::Debug(r->error);
//
// Outcome rules: error is empty exactly when the server answered with a 2xx
// status. A network failure, a timeout, a refused connection or a non-2xx
// status all set error (the status, when there was one, is also in status
// and in the text), and body holds whatever the server sent.
//
// Timeouts come from the settings [research] connect_timeout and timeout
// (seconds, defaults 5 and 15). TLS certificates and host names are always
// verified. Only http and https URLs are fetched. POST answers that
// redirect are reported as they are (a redirected POST would silently turn
// into a GET); GETs follow up to maxRedirects redirects.
// ---------------------------------------------------------------------------
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Sequence.h"

namespace engine {

class WebRequest {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;   // ordered name, value pairs

    // A URL-encoded form post ("application/x-www-form-urlencoded"), the
    // fields in the given order.
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Fields& fields);
    // A post of a raw body; headers are "Name", "value" pairs.
    static std::shared_ptr<WebRequest> Post(const std::string& url, std::string body, const Fields& headers = {});
    static std::shared_ptr<WebRequest> Get(const std::string& url, const Fields& headers = {});

    // HTTP Basic authentication (RFC 7617), sent by the transfer library
    // itself. User name and password are the bytes to send (the caller picks
    // the charset); neither may hold a ':' in the user name, CR, LF or NUL.
    struct BasicAuth {
        std::string user;
        std::string password;
    };
    // A raw post with Basic authentication.
    static std::shared_ptr<WebRequest> Post(const std::string& url, std::string body, const Fields& headers,
                                            BasicAuth credentials);

    // "a=1&b=x%2Cy": names and values percent-encoded (UTF-8 bytes), in order.
    static std::string EncodeForm(const Fields& fields);

    // --- Outcome (written by WebService) ---------------------------------
    bool isDone = false;
    long status = 0;      // HTTP status of the answer; 0 when none came
    std::string error;    // empty on success; otherwise why it failed, for the debug log
    std::string body;     // the answer's body, also on a non-2xx status

    bool Succeeded() const { return isDone && error.empty(); }

    // --- Request (as sent; changing these later has no effect) --------------
    enum class Method : int { Get = 0, Post = 1 };
    Method method = Method::Get;
    std::string url;
    std::string requestBody;
    Fields headers;
    std::optional<BasicAuth> basicAuth;   // never logged

    static constexpr long maxRedirects = 5;
    static constexpr std::size_t maxBodyBytes = 64u << 20;   // a longer answer fails instead of filling memory
    static constexpr double defaultConnectTimeout = 5.0;    // seconds
    static constexpr double defaultTimeout = 15.0;          // seconds, the whole exchange

private:
    static std::shared_ptr<WebRequest> Start(std::shared_ptr<WebRequest> request);
};

// `co_await request;` in a Sequence continues in the sequence phase of the
// frame whose poll finished the request (at once when it is already done).
inline WaitUntil operator co_await(const std::shared_ptr<WebRequest>& request) {
    return WaitUntil([request] { return !request || request->isDone; });
}

} // namespace engine
