/*
 * Runs one blocking HTTP exchange per Send call through libcurl's easy interface. Send turns away
 * unsupported methods, invalid headers and already cancelled calls before it creates a handle;
 * during the transfer Write collects the body and Progress watches the cancel flag. Both callbacks
 * reach the call's local data through one Transfer, so parallel calls have separate state.
 * SendAsync runs the same path in a task of its own.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <curl/curl.h>

namespace engine {

namespace {

// NaN, infinite, zero and negative values take the fallback, and an hour is the ceiling. The floor
// of 1 ms matters because libcurl does not read 0 as a short limit: 0.0001 s rounds to 0 and is
// raised to 1.
long ToMs(double seconds, double fallback) {
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
    seconds = std::min(seconds, 3600.0);
    return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0)));
}

// A line break would end the header line and let the rest start another; a colon in the name would
// end the name early.
bool ValidHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of("\r\n:") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

struct Transfer {
    HttpClient::Response* response = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool tooLarge = false;
};

// Returning less than n makes libcurl abort. The size is checked before appending, so body stays
// within the limit, and tooLarge tells Send why the transfer stopped.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->response->body.size() + n > HttpClient::maxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->response->body.append(data, n);
    return n;
}

// A nonzero result ends the transfer with CURLE_ABORTED_BY_CALLBACK; without a flag it runs to its
// end.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

} // namespace

HttpClient::Response HttpClient::Send(const Request& request, const std::atomic<bool>* cancel) const {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Response response;
    if (request.method != "GET" && request.method != "POST") {
        response.error = "request not sent: unsupported method";
        return response;
    }
    for (const auto& [name, value] : request.headers)
        if (!ValidHeader(name, value)) {
            response.error = "request not sent: invalid header \"" + name + "\"";
            return response;
        }
    if (cancel && cancel->load()) {
        response.error = "request cancelled";
        return response;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        response.error = "request not sent: out of resources";
        return response;
    }
    Transfer t{&response, cancel};
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headerList = nullptr;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Send may run on any thread, so libcurl must not use process-wide signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMs(connectTimeout, 5.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMs(timeout, 15.0));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    // libcurl calls Progress only when this is off, and it is on by default; without this line the
    // cancel flag would go unnoticed during a transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    bool hasAgent = false;
    for (const auto& [name, value] : request.headers) {
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
        // Header names ignore case, so "USER-AGENT" from the caller also suppresses the default
        // agent.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        hasAgent = hasAgent || lower == "user-agent";
    }
    if (!hasAgent) curl_easy_setopt(easy, CURLOPT_USERAGENT, "Altuvo");
    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets a body with NUL bytes go out whole. libcurl does not copy the
        // data set below; request.body has to stay unchanged until curl_easy_perform returns.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        headerList = curl_slist_append(headerList, "Expect:");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

    const CURLcode code = curl_easy_perform(easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(easy);

    // tooLarge is tested first because the aborted write also leaves an error code, whose text
    // would hide the real reason.
    if (t.tooLarge) response.error = "answer larger than " + std::to_string(maxBodyBytes) + " bytes";
    else if (code == CURLE_ABORTED_BY_CALLBACK) response.error = "request cancelled";
    else if (code != CURLE_OK) response.error = errorText[0] ? std::string(errorText) : curl_easy_strerror(code);
    else if (response.status < 200 || response.status > 299)
        response.error = "HTTP status " + std::to_string(response.status);
    return response;
}

std::future<HttpClient::Response> HttpClient::SendAsync(Request request,
                                                        std::shared_ptr<std::atomic<bool>> cancel) const {
    // The task works on copied timeouts and shares ownership of the flag, so it needs neither this
    // client nor the caller's pointer. The future comes from std::async, so destroying it waits
    // for the exchange to end.
    HttpClient copy = *this;
    return std::async(std::launch::async, [copy, request = std::move(request), cancel = std::move(cancel)] {
        return copy.Send(request, cancel.get());
    });
}

} // namespace engine
