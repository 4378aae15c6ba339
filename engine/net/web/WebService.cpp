// The browser's web requests: every WebRequest is one emscripten fetch
// (an XMLHttpRequest). The browser runs it between frames and calls back on
// the main thread; Poll hands the finished ones to their callers in the
// frame's PreUpdate, so the timing matches the desktop service. The whole
// exchange is bounded by [research] timeout; the browser has no separate
// connect timeout, and it follows redirects itself.
#include "engine/net/WebService.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <emscripten/fetch.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace {

// Turns a setting in seconds into whole milliseconds from 1 to 3600000. A value that is not finite
// or not above 0 gives way to the fallback. 2.5 becomes 2500; 0.0001 rounds to 0 and is lifted to
// 1, because a timeout of 0 means no limit to an XMLHttpRequest.
unsigned long TimeoutMs(const char* key, double fallback) {
    double seconds = Settings::GetNumber("research", key, fallback);
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
    seconds = std::min(seconds, 3600.0);
    return std::max(1UL, static_cast<unsigned long>(std::lround(seconds * 1000.0)));
}

// A line break would start another header line, and a colon would end the name early. A value may
// be empty or hold colons.
bool ValidHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    if (name.find_first_of("\r\n:") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

// Sets isDone last, so status and body must be in place before the call. Poll passes an empty
// error for a 2xx answer.
void Finish(WebRequest& r, std::string error) {
    r.error = std::move(error);
    r.isDone = true;
}

bool IsHttp(const std::string& url) {
    auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
    return starts("http://") || starts("https://");
}

} // namespace

struct WebService::Transfers {
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        std::vector<std::string> headerText;     // kept alive while the fetch runs
        std::vector<const char*> headerPointers;
        emscripten_fetch_t* fetch = nullptr;
        bool ended = false;
        bool failed = false;
        unsigned short status = 0;
        std::string body;
    };
    std::unordered_map<Transfer*, std::unique_ptr<Transfer>> active;

    // Runs in the browser's callback and only stores the outcome; Poll closes the fetch and
    // finishes the request. Closing a running fetch can call back here, so Poll and the destructor
    // clear userData first and the null check ends the call.
    static void Ended(emscripten_fetch_t* fetch, bool failed) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        if (!t || t->ended) return;
        t->ended = true;
        t->failed = failed;
        t->status = fetch->status;
        // An oversized answer becomes a failure with status 0 and its message in body, the case in
        // which Poll uses body as the error text.
        if (fetch->data && fetch->numBytes <= WebRequest::maxBodyBytes)
            t->body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        else if (fetch->numBytes > WebRequest::maxBodyBytes)
            t->status = 0, t->failed = true, t->body = "answer larger than " + std::to_string(WebRequest::maxBodyBytes) + " bytes";
    }
    static void Succeeded(emscripten_fetch_t* fetch) { Ended(fetch, false); }
    static void Failed(emscripten_fetch_t* fetch) { Ended(fetch, true); }
};

WebService::WebService() : transfers(std::make_unique<Transfers>()) {
    if (instance) Log::Warning("A second web service was created; it replaces the first as the running one");
    instance = this;
}

// A transfer that has ended but was not yet polled is reported as cancelled too.
WebService::~WebService() {
    for (auto& [key, t] : transfers->active) {
        t->fetch->userData = nullptr;   // no callback may reach the freed transfer
        emscripten_fetch_close(t->fetch);
        Finish(*t->request, "request cancelled: the web service stopped");
    }
    transfers->active.clear();
    // Once a second service has taken over, destroying the first must leave the pointer alone.
    if (instance == this) instance = nullptr;
}

std::size_t WebService::InFlight() const { return transfers->active.size(); }

// Either finishes the request here with an error, so isDone can be set before the call returns, or
// stores it for Poll. r stays valid after the move below because the transfer then holds the same
// object.
void WebService::Add(std::shared_ptr<WebRequest> request) {
    WebRequest& r = *request;
    if (!IsHttp(r.url)) return Finish(r, "request not sent: only http and https URLs are fetched");
    for (const auto& [name, value] : r.headers)
        if (!ValidHeader(name, value)) return Finish(r, "request not sent: invalid header \"" + name + "\"");

    auto t = std::make_unique<Transfers::Transfer>();
    t->request = std::move(request);
    for (const auto& [name, value] : r.headers) {
        t->headerText.push_back(name);
        t->headerText.push_back(value);
    }
    // Pointers are taken only when headerText is complete: a growing vector moves its strings, and
    // the characters of short ones move along. Two headers give four pointers and the null that
    // ends the list.
    for (const auto& s : t->headerText) t->headerPointers.push_back(s.c_str());
    t->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.method == WebRequest::Method::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = TimeoutMs("timeout", WebRequest::defaultTimeout);
    attr.onsuccess = &Transfers::Succeeded;
    attr.onerror = &Transfers::Failed;
    attr.userData = t.get();
    attr.requestHeaders = t->headerPointers.data();
    if (r.method == WebRequest::Method::Post) {
        attr.requestData = r.requestBody.data();   // the request keeps its body until it ends
        attr.requestDataSize = r.requestBody.size();
    }
    t->fetch = emscripten_fetch(&attr, r.url.c_str());
    if (!t->fetch) return Finish(r, "request not sent: the browser refused it");
    Transfers::Transfer* key = t.get();
    transfers->active.emplace(key, std::move(t));
}

void WebService::Poll() {
    for (auto it = transfers->active.begin(); it != transfers->active.end();) {
        Transfers::Transfer& t = *it->second;
        if (!t.ended) {
            ++it;
            continue;
        }
        // Taken out of the map first, so the transfer outlives its entry while the request is
        // filled in. Requests that ended in the same round finish in no fixed order.
        std::unique_ptr<Transfers::Transfer> done = std::move(it->second);
        it = transfers->active.erase(it);
        done->fetch->userData = nullptr;
        emscripten_fetch_close(done->fetch);

        WebRequest& r = *done->request;
        r.status = done->status;
        r.body = std::move(done->body);
        std::string error;
        // Without a usable HTTP status, body serves as the error text if it holds one, and is
        // cleared so that it is not read as an answer.
        if (done->failed && done->status == 0) {
            error = r.body.empty() ? "network error, timeout or request blocked by the browser" : r.body;
            r.body.clear();
        } else if (done->status < 200 || done->status > 299) {
            // The body is kept here: a 404 gives status 404, this error and the server's own text.
            error = "HTTP status " + std::to_string(done->status);
        }
        Finish(r, std::move(error));
    }
}

} // namespace engine
