/*
 * Serves the research dashboard: a login form, the page with its script, a JSON summary and two
 * CSV downloads, read from the store on each request. Handle routes by method and path, and lets
 * the data through only after Authorised has accepted either the session cookie or a Basic
 * password. The cookie's value is derived from the token, so no session is stored on the server.
 * Replies go through Reply, which adds the same set of headers to each.
 */
#include "app/server/ResearchDashboard.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sstream>

#include "app/server/CsvExport.h"
#include "app/server/DashboardAssets.h"
#include "app/server/DashboardData.h"
#include "app/server/Digest.h"
#include "app/server/FormFields.h"
#include "app/server/ResearchServer.h"

namespace {

// Scripts may come only from this server as files, so an inline script added to a page would not
// run; inline styles and data: images are allowed.
constexpr const char* policy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

HttpReply Reply(int status, std::string body, std::string type) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(type);
    reply.headers.emplace_back("Cache-Control", "no-store");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    reply.headers.emplace_back("Content-Security-Policy", policy);
    return reply;
}

// Status 303 makes the browser fetch the target with GET, so reloading after a login or logout
// does not post the form again.
HttpReply Redirect(const std::string& to) {
    HttpReply reply = Reply(303, "", "text/plain; charset=utf-8");
    reply.headers.emplace_back("Location", to);
    return reply;
}

HttpReply LoginPage(int status, const std::string& message) {
    std::string page = DashboardAssets::Login();
    const auto at = page.find("%MESSAGE%");
    // 9 is the length of "%MESSAGE%". The message goes into the HTML as it is, so it should be
    // fixed text, as both callers pass.
    if (at != std::string::npos) page.replace(at, 9, message);
    return Reply(status, page, "text/html; charset=utf-8");
}

// The value of one cookie of the Cookie header, "" when it is not there.
std::string CookieValue(const std::string& header, const std::string& name) {
    std::size_t start = 0;
    while (start < header.size()) {
        auto end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(start, end - start);
        start = end + 1;
        const auto first = pair.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        pair.erase(0, first);
        // Requires "=" right after the name, so looking for "ab" does not match "abc=1". In "x=1;
        // ab=2" the second part loses its leading space first and gives "2".
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
    }
    return {};
}

// The password of an "Authorization: Basic" header, "" when there is none.
std::string BasicPassword(const std::string& header) {
    constexpr std::string_view scheme = "Basic ";
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0 || header.size() > 4096) return {};
    const std::string encoded = header.substr(scheme.size());
    // Decoding turns 4 characters into 3 bytes, so a buffer as long as the input is large enough.
    std::string decoded(encoded.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                  reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
    if (n < 0) return {};
    // "dTpwdw==" decodes to a count of 6; the two "=" take off 2 and leave "u:pw", whose password
    // is "pw".
    decoded.resize(static_cast<std::size_t>(n));
    // EVP_DecodeBlock counts the padding's zero bytes in.
    for (std::size_t pad = encoded.size(); pad > 0 && encoded[pad - 1] == '='; --pad)
        if (!decoded.empty()) decoded.pop_back();
    const auto colon = decoded.find(':');
    // Splits at the first colon, so a password may contain colons itself. The user name is
    // ignored.
    return colon == std::string::npos ? std::string() : decoded.substr(colon + 1);
}

} // namespace

ResearchDashboard::ResearchDashboard(ResearchStore& store, std::string token) : store(store), token(std::move(token)) {}

// Computes an HMAC-SHA256 of a fixed text with the token as key, written as 64 hex digits. The
// value is the same for each login and survives a restart; changing the token is what ends the
// sessions already handed out.
std::string ResearchDashboard::SessionValue() const {
    static constexpr std::string_view purpose = "altuvo research dashboard session";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), token.data(), static_cast<int>(token.size()), reinterpret_cast<const unsigned char*>(purpose.data()),
         purpose.size(), mac, &length);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[mac[i] >> 4];
        out += hex[mac[i] & 15];
    }
    return out;
}

// An empty token refuses everyone. A cookie that is missing or out of date is no refusal yet, as
// the Basic password is tried next.
bool ResearchDashboard::Authorised(const HttpRequest& request) const {
    if (token.empty()) return false;
    const std::string cookie = CookieValue(request.Header("Cookie"), cookieName);
    if (!cookie.empty() && Digest::SameSecret(cookie, SessionValue())) return true;
    const std::string password = BasicPassword(request.Header("Authorization"));
    return !password.empty() && Digest::SameSecret(password, token);
}

void ResearchDashboard::Register(ResearchServer& server) const {
    // The handler keeps a pointer to this object, so the dashboard must outlive the server's use
    // of these routes.
    auto handler = [this](const HttpRequest& request) { return Handle(request); };
    server.AddRoute({"GET", root, handler, true});
    server.AddRoute({"POST", std::string(root) + "/", handler, true});
}

HttpReply ResearchDashboard::Handle(const HttpRequest& request) const {
    const std::string base = std::string(root) + "/";
    const std::string& path = request.path;
    // Taken from the header a proxy sets when it ends the HTTPS connection. Over plain HTTP the
    // cookie must go without Secure, or a browser could drop it and the login would not last.
    const bool secure = request.Header("X-Forwarded-Proto") == "https";
    if (request.method == "GET" && path == root) return Redirect(base);
    if (request.method == "POST" && path == base + "login") {
        const auto form = FormFields::Parse(request.body);
        const std::string* given = form ? form->Find("token") : nullptr;
        if (!given || token.empty() || !Digest::SameSecret(*given, token)) return LoginPage(403, "Wrong token.");
        HttpReply reply = Redirect(base);
        reply.headers.emplace_back("Set-Cookie", std::string(cookieName) + "=" + SessionValue() + "; Path=" + root +
                                                     "; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : ""));
        return reply;
    }
    if (request.method == "POST" && path == base + "logout") {
        HttpReply reply = Redirect(base);
        // Name and Path must match those set at login, or the browser would keep the old cookie;
        // Max-Age=0 then deletes it.
        reply.headers.emplace_back("Set-Cookie", std::string(cookieName) + "=; Path=" + root +
                                                     "; Max-Age=0; HttpOnly; SameSite=Strict" + (secure ? "; Secure" : ""));
        return reply;
    }
    if (request.method != "GET") return Reply(404, "not found", "text/plain; charset=utf-8");
    // The script holds no data: it is served to anyone, like the login form.
    if (path == base + "app.js") return Reply(200, DashboardAssets::Script(), "text/javascript; charset=utf-8");
    // Paths outside this list get 404 before the login check, so a mistyped address does not ask
    // for a password. A new download has to be added here as well as below.
    const bool known = path == base || path == base + "data.json" || path == base + "lines.csv" || path == base + "profiles.csv";
    if (!known) return Reply(404, "not found", "text/plain; charset=utf-8");
    if (!Authorised(request)) {
        // Both ways in at once: a browser asks for the Basic password, and
        // shows the login form when that is cancelled.
        HttpReply reply = path == base ? LoginPage(401, "") : Reply(401, "log in first", "text/plain; charset=utf-8");
        reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Altuvo research\", charset=\"UTF-8\"");
        return reply;
    }
    if (path == base) return Reply(200, DashboardAssets::Page(), "text/html; charset=utf-8");
    if (path == base + "data.json") {
        std::string json;
        if (!DashboardData::Collect(store, json)) return Reply(500, "store failed", "text/plain; charset=utf-8");
        return Reply(200, json, "application/json");
    }
    // The CSV is built in memory first, so that a store failing halfway still gives a 500 and not
    // a cut-off file.
    std::ostringstream csv;
    const bool lines = path == base + "lines.csv";
    if (!(lines ? CsvExport::Lines(store, csv) : CsvExport::Profiles(store, csv)))
        return Reply(500, "store failed", "text/plain; charset=utf-8");
    HttpReply reply = Reply(200, csv.str(), "text/csv; charset=utf-8");
    reply.headers.emplace_back("Content-Disposition", std::string("attachment; filename=\"") +
                                                          (lines ? "altuvo-lines.csv" : "altuvo-profiles.csv") + "\"");
    return reply;
}
