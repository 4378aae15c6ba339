/*
 * Builds request handles and passes them to the running WebService. The factories fill in a new
 * request completely and then call Start, because the service reads the fields as soon as the
 * request is added. The caller gets a handle back even when no service runs; that request is
 * already finished, with an error.
 */
#include "engine/net/WebRequest.h"

#include "engine/net/WebService.h"

namespace engine {

namespace {

// Explicit ASCII ranges keep the result independent of the locale, and bytes from 0x80 up are
// escaped.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works byte by byte: a comma (0x2C) becomes %2C and a space %20, not '+'. Looping with unsigned
// char keeps c >> 4 within 0 to 15, the valid indexes of hex.
void AppendEncoded(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

} // namespace

std::string WebRequest::EncodeForm(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // After the first pair out holds at least '=', so this test works even for empty names and
        // values.
        if (!out.empty()) out += '&';
        AppendEncoded(out, name);
        out += '=';
        AppendEncoded(out, value);
    }
    return out;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Fields& fields) {
    auto r = std::make_shared<WebRequest>();
    r->method = Method::Post;
    r->url = url;
    r->requestBody = EncodeForm(fields);
    r->headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}};
    return Start(std::move(r));
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::string body, const Fields& headers) {
    auto r = std::make_shared<WebRequest>();
    r->method = Method::Post;
    r->url = url;
    r->requestBody = std::move(body);
    r->headers = headers;
    return Start(std::move(r));
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::string body, const Fields& headers,
                                             BasicAuth credentials) {
    auto r = std::make_shared<WebRequest>();
    r->method = Method::Post;
    r->url = url;
    r->requestBody = std::move(body);
    r->headers = headers;
    r->basicAuth = std::move(credentials);
    return Start(std::move(r));
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const Fields& headers) {
    auto r = std::make_shared<WebRequest>();
    r->method = Method::Get;
    r->url = url;
    r->headers = headers;
    return Start(std::move(r));
}

std::shared_ptr<WebRequest> WebRequest::Start(std::shared_ptr<WebRequest> request) {
    if (WebService* service = WebService::Instance()) {
        service->Add(request);
    } else {
        // Both fields must be set here, as no service will ever finish this request and a waiting
        // Sequence would not resume.
        request->error = "web requests are not available (no web service is running)";
        request->isDone = true;
    }
    return request;
}

} // namespace engine
