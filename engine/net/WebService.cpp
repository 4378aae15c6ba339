/*
 * Runs web requests in the background through one libcurl multi handle. Add checks a request, sets
 * up an easy handle and stores it in the active map; Poll advances the transfers without waiting,
 * takes out those that ended and writes their outcome to the request. While a transfer is in the
 * map, its entry keeps the request alive, so a caller may drop its handle. No lock protects the
 * map or the requests, so Add, Poll and the destructor must not run at the same time.
 */
#include "engine/net/WebService.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <curl/curl.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace {

// A timeout of 0 means "wait forever" to libcurl; a broken setting must
// not turn into that.
long TimeoutMs(const char* key, double fallback) {
    double seconds = Settings::GetNumber("research", key, fallback);
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallback;
    seconds = std::min(seconds, 3600.0);
    // The lower bound catches tiny settings: 0.0001 s rounds to 0 ms and becomes 1.
    return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0)));
}

// Header lines are built by us; a CR or LF in a name or value would let the
// caller's data start a header of its own.
bool ValidHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    // A colon would end the name early: "A:B" would go out as header A.
    if (name.find_first_of("\r\n:") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

// An empty error together with isDone is what Succeeded reports as success, so each failure must
// pass a reason.
void Finish(WebRequest& r, std::string error) {
    r.error = std::move(error);
    r.isDone = true;
}

} // namespace

struct WebService::Transfers {
    // libcurl keeps raw pointers to this object and its errorText. The map therefore holds it by
    // unique_ptr, which keeps the address fixed when the map rehashes or Poll moves the entry out.
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        curl_slist* headerList = nullptr;
        char errorText[CURL_ERROR_SIZE] = {};
        bool tooLarge = false;
    };

    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;

    // Called by libcurl from within curl_multi_perform, once per piece of the answer. A piece that
    // would pass the limit is dropped whole, and what arrived earlier stays in body.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string& body = t->request->body;
        if (body.size() + n > WebRequest::maxBodyBytes) {
            t->tooLarge = true;
            return 0;   // makes libcurl abort the transfer
        }
        body.append(data, n);
        return n;
    }

    // An easy handle has to leave the multi handle before it is cleaned up. The map entry is left
    // alone, so the destructor can call this while iterating.
    void Remove(CURL* easy, Transfer& t) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(t.headerList);
        t.headerList = nullptr;
    }
};

WebService::WebService() : transfers(std::make_unique<Transfers>()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // On failure multi stays null: Add then finishes requests with an error and Poll returns at
    // once.
    transfers->multi = curl_multi_init();
    if (!transfers->multi) Log::Error("Web requests: the transfer engine could not be started");
    if (instance) Log::Warning("A second web service was created; it replaces the first as the running one");
    instance = this;
}

// Open requests are finished with an error, so code waiting on isDone can go on. The multi handle
// is released only after its easy handles are gone.
WebService::~WebService() {
    for (auto& [easy, t] : transfers->active) {
        transfers->Remove(easy, *t);
        Finish(*t->request, "request cancelled: the web service stopped");
    }
    transfers->active.clear();
    if (transfers->multi) curl_multi_cleanup(transfers->multi);
    // A newer service may have taken over as the running one; its registration must survive this
    // destructor.
    if (instance == this) instance = nullptr;
}

std::size_t WebService::InFlight() const { return transfers->active.size(); }

void WebService::Add(std::shared_ptr<WebRequest> request) {
    // This reference stays valid after request is moved below, since the Transfer then owns the
    // same object.
    WebRequest& r = *request;
    if (!transfers->multi) return Finish(r, "web requests are not available (the transfer engine did not start)");
    for (const auto& [name, value] : r.headers)
        if (!ValidHeader(name, value)) return Finish(r, "request not sent: invalid header \"" + name + "\"");

    if (r.basicAuth) {
        // The length 3 is needed because a plain literal would stop at the NUL. NUL is refused
        // since the strings are later passed with c_str() and would be cut there. Basic
        // authentication splits at the first colon, so only the user name must be free of it.
        const auto bad = [](const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
        if (bad(r.basicAuth->user) || bad(r.basicAuth->password) || r.basicAuth->user.find(':') != std::string::npos)
            return Finish(r, "request not sent: invalid credentials");
    }

    CURL* easy = curl_easy_init();
    if (!easy) return Finish(r, "request not sent: out of resources");
    auto t = std::make_unique<Transfers::Transfer>();
    t->request = std::move(request);

    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, TimeoutMs("connect_timeout", WebRequest::defaultConnectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TimeoutMs("timeout", WebRequest::defaultTimeout));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Altuvo");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfers::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());

    for (const auto& [name, value] : r.headers)
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    if (r.method == WebRequest::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Copied: the request's fields stay the caller's to change.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.requestBody.size()));
        // The size must be set before this call, because libcurl copies that many bytes right
        // here; without it the copy would end at the first NUL.
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, r.requestBody.c_str());
        // Without this, larger bodies wait up to a second for a "100 Continue"
        // that many servers never send.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Only GETs follow redirects; a POST answered with 302 ends in Poll as "HTTP status 302".
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, WebRequest::maxRedirects);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (t->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
    if (r.basicAuth) {
        // libcurl copies both strings and builds the Authorization header.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, r.basicAuth->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, r.basicAuth->password.c_str());
    }

    // On failure the transfer has not entered the map, so Poll and the destructor would not
    // release its handle and list; that happens here.
    if (curl_multi_add_handle(transfers->multi, easy) != CURLM_OK) {
        curl_slist_free_all(t->headerList);
        curl_easy_cleanup(easy);
        return Finish(r, "request not sent: the transfer could not be queued");
    }
    transfers->active.emplace(easy, std::move(t));
}

void WebService::Poll() {
    if (!transfers->multi || transfers->active.empty()) return;
    int running = 0;
    // Does the work that is possible now and returns without waiting, so progress depends on Poll
    // being called regularly.
    curl_multi_perform(transfers->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(transfers->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Handle and result are copied out first, because msg is no longer valid once Remove has
        // taken the handle out.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        auto it = transfers->active.find(easy);
        if (it == transfers->active.end()) continue;
        std::unique_ptr<Transfers::Transfer> t = std::move(it->second);
        transfers->active.erase(it);
        long status = 0;
        // The status must be read before Remove destroys the handle; it stays 0 when no answer
        // came.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        transfers->Remove(easy, *t);

        WebRequest& r = *t->request;
        r.status = status;
        std::string error;
        // The size limit comes first, since its aborted write also sets an error code. Then
        // transfer errors, then statuses: a 404 gives "HTTP status 404" and keeps its body.
        // errorText is still readable after Remove because t owns it.
        if (t->tooLarge) {
            error = "answer larger than " + std::to_string(WebRequest::maxBodyBytes) + " bytes";
        } else if (code != CURLE_OK) {
            error = t->errorText[0] ? std::string(t->errorText) : std::string(curl_easy_strerror(code));
        } else if (status < 200 || status > 299) {
            error = "HTTP status " + std::to_string(status);
        }
        Finish(r, std::move(error));
    }
}

} // namespace engine
