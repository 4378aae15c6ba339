// The web build's HttpClient: a browser page has neither libcurl nor threads
// to block, so every exchange ends at once with a clear error that callers
// treat like any failed request (the game's own requests go through
// WebRequest, which the browser's fetch serves). The desktop backend is
// ../HttpClient.cpp.
#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"

namespace engine {

HttpClient::Response HttpClient::Send(const Request& request, const std::atomic<bool>*) const {
    Response r;
    r.error = "HttpClient: blocking HTTP exchanges are not available in the browser (" + request.method + ")";
    Log::Warning(r.error);
    return r;
}

std::future<HttpClient::Response> HttpClient::SendAsync(Request request, std::shared_ptr<std::atomic<bool>>) const {
    std::promise<Response> answer;
    answer.set_value(Send(request));
    return answer.get_future();
}

} // namespace engine
