#pragma once
// ---------------------------------------------------------------------------
// HttpClient: HTTP exchanges that may run on any thread. Unlike WebRequest
// (polled by the frame), Send blocks the calling thread until the answer has
// been read, so it belongs on a worker thread or in an asynchronous task:
//
//   engine::HttpClient client;                       // one per owner
//   auto answer = client.SendAsync(request);         // std::future
//   if (answer.wait_for(0s) == std::future_status::ready) Use(answer.get());
//
// Every exchange has a connect timeout and a total timeout (never "wait
// forever"), takes http and https URLs only, verifies TLS certificates and
// host names, refuses header names or values holding line breaks and caps
// the answer at maxBodyBytes. A cancellation flag, when given, is checked
// while the transfer runs and ends it early.
//
// Outcome rules are WebRequest's: error is empty exactly when a 2xx answer
// was read; status and body hold whatever the server sent.
// ---------------------------------------------------------------------------
#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;   // ordered name, value pairs

    struct Request {
        std::string method = "GET";   // "GET" or "POST"
        std::string url;
        Fields headers;
        std::string body;             // POST only
    };

    struct Response {
        long status = 0;      // 0 when no answer came
        std::string error;    // empty on a 2xx answer
        std::string body;
        bool Succeeded() const { return error.empty(); }
    };

    // Timeouts in seconds; values that are not positive fall back to the defaults.
    double connectTimeout = 5.0;
    double timeout = 15.0;
    static constexpr std::size_t maxBodyBytes = 64u << 20;

    Response Send(const Request& request, const std::atomic<bool>* cancel = nullptr) const;
    // Runs Send on its own thread; the client must outlive the future's wait.
    std::future<Response> SendAsync(Request request, std::shared_ptr<std::atomic<bool>> cancel = nullptr) const;

    // Reason phrase of a status ("OK", "Unauthorized", ...), "Unknown" for others.
    static const char* StatusName(long status);
};

} // namespace engine
