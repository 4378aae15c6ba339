// The researchers' dashboard: who gets in, what data.json says about the
// stored lines, and the page itself in a real headless chromium against a
// real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "app/server/GroupCommitter.h"
#include "app/server/ResearchDashboard.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "app/server/testing/HeadlessChromium.h"

namespace {

// The token holds a colon itself. The form login therefore has to decode %3A, and in Basic
// credentials the password is everything after the first colon, not the part after the last one.
constexpr const char* token = "0123456789abcdef0123456789abcdef:89abcdef";

// Builds one stored line: n sets the minute and the last bracket, so Line("u-1", 5, 0, ...) starts
// with u-1;[05/03/2026][09:00:00][00]. The modulo operations keep both fields at two digits. The
// month is fixed at March, which is why the expected dates begin with 2026-03.
std::string Line(const std::string& user, int day, int n, const std::string& tail) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%02d/03/2026][09:%02d:00][%02d]", day, n % 60, n % 100);
    return user + ";" + stamp + ";sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:" + tail;
}

// Bits 0 to 3 of flags become head, hands, belt and feet, where 1 means that part was set well
// enough and 0 counts as an injury. 0b1011 gives head:1, hands:1, belt:0, feet:1. rawFeet mirrors
// head, so 0.1 also writes 0.900000 for the feet.
std::string Crash(const std::string& user, int day, int n, const char* level, double head, int flags) {
    auto f = [&](int bit) { return std::to_string((flags >> bit) & 1); };
    return Line(user, day, n,
                std::string("CRASH,level:") + level + ",rawHead:" + std::to_string(head) + ",rawHandsX:0.4,rawHandsY:0.6,rawBelt:0.5," +
                    "rawFeet:" + std::to_string(1 - head) + ",head:" + f(0) + ",hands:" + f(1) + ",belt:" + f(2) + ",feet:" + f(3) +
                    ",modHead:1,modHands:1,modBelt:1,modFeet:1,handsHelper:0,bundleVersion:14");
}

// Most tests call Handle directly on a request built in memory, so no socket is needed. The
// expected counts below all come from the seven lines SetUp stores; adding or changing one there
// means recalculating them.
class ServerDashboard : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<SqliteResearchStore> store;
    std::unique_ptr<ResearchDashboard> dashboard;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-dashboard-XXXXXX").string();
        // mkdtemp writes the unique suffix into the buffer it is given, so pattern must be a
        // mutable string and dir is taken from it after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        store = std::make_unique<SqliteResearchStore>();
        ASSERT_TRUE(store->Open(dir / SqliteResearchStore::fileName));
        dashboard = std::make_unique<ResearchDashboard>(*store, token);
        // Two players over two days: u-1 needs three crashes in A, u-2 one;
        // u-2 has not passed B yet.
        store->StoreLine(Line("u-1", 5, 0, "START,bundleVersion:14"));
        store->StoreLine(Crash("u-1", 5, 1, "SCN_A", 0.1, 0b0000));
        store->StoreLine(Crash("u-1", 5, 2, "SCN_A", 0.5, 0b1011));
        store->StoreLine(Crash("u-1", 5, 3, "SCN_A", 0.9, 0b1111));
        store->StoreLine(Crash("u-2", 6, 4, "SCN_A", 0.8, 0b1111));
        store->StoreLine(Crash("u-2", 6, 5, "SCN_B", 0.3, 0b0111));
        // This line carries markup on purpose: the browser test looks for it as escaped text. It
        // is also stored last, which is what the newest-first check relies on.
        store->StoreLine(Line("u-2", 6, 6, "TIPS,note:<script>alert(1)</script>"));
        store->StoreProfile("u-1", "u-1;platform:MOBILE_AND,gender:1");
        store->StoreProfile("u-2", "u-2;platform:MOBILE_AND,gender:2");
    }

    // The dashboard is built on *store, so it goes first; the store is then released before its
    // folder is removed. The error_code overload keeps a failed removal from throwing out of
    // TearDown.
    void TearDown() override {
        dashboard.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static HttpRequest Get(const std::string& path, std::vector<std::pair<std::string, std::string>> headers = {}) {
        HttpRequest r;
        r.method = "GET";
        r.path = path;
        r.headers = std::move(headers);
        return r;
    }

    // Names are compared exactly, case included, and the first match wins. A missing header gives
    // an empty string, so the find and rfind checks on it fail instead of passing by accident.
    static std::string HeaderOf(const HttpReply& reply, const std::string& name) {
        for (const auto& [n, v] : reply.headers)
            if (n == name) return v;
        return {};
    }
};

TEST_F(ServerDashboard, OnlyTheTokenOpensTheDataAndTheCookieIsNotTheToken) {
    HttpRequest login;
    login.method = "POST";
    login.path = "/dashboard/login";
    login.body = "token=wrong";
    // A wrong token is answered with 403, unlike the 401 that requests without valid credentials
    // get further down.
    EXPECT_EQ(dashboard->Handle(login).status, 403);
    login.body = std::string("token=") + "0123456789abcdef0123456789abcdef%3A89abcdef";
    const HttpReply in = dashboard->Handle(login);
    EXPECT_EQ(in.status, 303);
    const std::string cookie = HeaderOf(in, "Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(cookie.find(token), std::string::npos) << "the cookie carries an HMAC, never the token";
    // Cuts the attributes off at the first semicolon, leaving the name=value pair that a browser
    // would send back in its Cookie header.
    const std::string session = cookie.substr(0, cookie.find(';'));

    struct Case {
        const char* what;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
    };
    const std::string basic = "Basic " + std::string("cjowMTIzNDU2Nzg5YWJjZGVmMDEyMzQ1Njc4OWFiY2RlZjo4OWFiY2RlZg=="); // r:token
    // Each row is one request with the status it must get. The accepted cookie row puts another
    // cookie in front, so the session has to be found by name and not by position.
    const std::vector<Case> cases = {
        {"data, no credentials", "/dashboard/data.json", {}, 401},
        {"page, no credentials: the login form", "/dashboard/", {}, 401},
        {"data with the session cookie", "/dashboard/data.json", {{"Cookie", "other=1; " + session}}, 200},
        {"data with a forged cookie", "/dashboard/data.json", {{"Cookie", "altuvo_dashboard=00ff"}}, 401},
        {"data with Basic", "/dashboard/data.json", {{"Authorization", basic}}, 200},
        {"data with a wrong Basic", "/dashboard/data.json", {{"Authorization", "Basic cjp3cm9uZw=="}}, 401},
        {"lines as CSV", "/dashboard/lines.csv", {{"Cookie", session}}, 200},
        {"profiles as CSV, no credentials", "/dashboard/profiles.csv", {}, 401},
        {"the script, public", "/dashboard/app.js", {}, 200},
        {"an unknown path", "/dashboard/secret", {{"Cookie", session}}, 404},
    };
    for (const auto& c : cases) {
        const HttpReply reply = dashboard->Handle(Get(c.path, c.headers));
        EXPECT_EQ(reply.status, c.status) << c.what;
        // A refusal must neither leak a player's id nor leave out the Basic challenge; rfind with
        // position 0 tests for a prefix.
        if (c.status == 401) {
            EXPECT_EQ(reply.body.find("u-1"), std::string::npos) << c.what;
            EXPECT_EQ(HeaderOf(reply, "WWW-Authenticate").rfind("Basic", 0), 0u) << c.what;
        }
        // Checked outside the 401 branch, so the policy header is required on successes, refusals,
        // the public script and the 404 alike.
        EXPECT_NE(HeaderOf(reply, "Content-Security-Policy").find("script-src 'self'"), std::string::npos) << c.what;
    }
    EXPECT_NE(dashboard->Handle(Get("/dashboard/")).body.find("name=\"token\""), std::string::npos) << "the login form";
    const HttpReply csv = dashboard->Handle(Get("/dashboard/lines.csv", {{"Cookie", session}}));
    // Only the beginning of the column row is pinned, so columns added after timestamp do not
    // break this test.
    EXPECT_EQ(csv.body.rfind("user,platform,timestamp,", 0), 0u);
    EXPECT_NE(HeaderOf(csv, "Content-Disposition").find("attachment"), std::string::npos);
}

TEST_F(ServerDashboard, DataCountsDaysScenariosAttemptsAndPoseValues) {
    // SessionValue gives the cookie's value directly, which spares this test the login step.
    const HttpReply reply = dashboard->Handle(Get("/dashboard/data.json", {{"Cookie", "altuvo_dashboard=" + dashboard->SessionValue()}}));
    ASSERT_EQ(reply.status, 200);
    const auto data = nlohmann::json::parse(reply.body);
    // Seven lines are one START, five CRASH and one TIPS; the two profiles are not counted among
    // them.
    EXPECT_EQ(data["totals"]["lines"], 7);
    EXPECT_EQ(data["totals"]["players"], 2);
    EXPECT_EQ(data["totals"]["crashes"], 5);
    ASSERT_EQ(data["days"].size(), 2u);
    EXPECT_EQ(data["days"][0]["date"], "2026-03-05");
    // Day 5 holds the START line and three crashes, all from u-1, hence four lines but one player.
    EXPECT_EQ(data["days"][0]["lines"], 4);
    EXPECT_EQ(data["days"][0]["players"], 1);
    EXPECT_EQ(data["days"][1]["players"], 1);
    EXPECT_EQ(data["scenarios"][0]["crashes"], 4);
    // Scenario A has four crashes with flags 0000, 1011, 1111 and 1111. The head bit is 0 in one
    // of them, 1/4 = 0.25, and the belt bit in two, 2/4 = 0.5. The single B crash, 0111, has feet
    // at 0, so legs is 1.0.
    EXPECT_DOUBLE_EQ(data["scenarios"][0]["injured"]["skull"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(data["scenarios"][0]["injured"]["abdomen"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(data["scenarios"][1]["injured"]["legs"].get<double>(), 1.0);
    // A: u-2 after one crash, u-1 after three; B: u-2 not yet.
    EXPECT_EQ(data["attempts"]["A"]["solved"],
              nlohmann::json::parse(R"([{"attempts":1,"players":1},{"attempts":3,"players":1}])"));
    // A scenario is solved by a crash with all four flags set. The only B crash lacks the feet
    // flag, so u-2 counts as not yet; u-1 has no B crash and is not counted at all.
    EXPECT_EQ(data["attempts"]["B"]["notYet"], 1);
    EXPECT_EQ(data["pose"][0]["key"], "rawHead");
    EXPECT_EQ(data["pose"][0]["count"], 5);
    EXPECT_DOUBLE_EQ(data["pose"][0]["min"].get<double>(), 0.1);
    EXPECT_DOUBLE_EQ(data["pose"][0]["max"].get<double>(), 0.9);
    // The bins must add up to the count of 5, so the smallest value 0.1 and the largest 0.9 may
    // not fall outside the histogram.
    long long binned = 0;
    for (const auto& n : data["pose"][0]["bins"]) binned += n.get<long long>();
    EXPECT_EQ(binned, 5);
    ASSERT_EQ(data["latest"].size(), 7u);
    EXPECT_NE(data["latest"][0].get<std::string>().find("TIPS"), std::string::npos) << "newest first";
}

TEST_F(ServerDashboard, APageInHeadlessChromiumShowsTheStoredData) {
    if (research_testing::HeadlessChromium::Find().empty()) GTEST_SKIP() << "chromium is not installed";
    // Each object is built on the one before it. Locals are destroyed in reverse, so the server
    // goes before the protocol and the committer, also when an ASSERT leaves the test early.
    GroupCommitter committer(*store);
    ResearchProtocol protocol(committer, token, "", 65536);
    ResearchServer server(protocol, 2);
    dashboard->Register(server);
    // Port 0 lets the system pick a free port, so parallel runs do not collide; server.Port() then
    // tells which one it was.
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    const std::string url = "http://research:" + std::string(token) + "@127.0.0.1:" + std::to_string(server.Port()) + "/dashboard/";
    const auto dom = research_testing::HeadlessChromium::DumpDom(url);
    ASSERT_TRUE(dom) << "chromium did not run";
    EXPECT_NE(dom->find("data-ready=\"1\""), std::string::npos) << "the script drew the page:\n" << dom->substr(0, 3000);
    EXPECT_NE(dom->find("<b>7</b> lines"), std::string::npos);
    EXPECT_NE(dom->find("<svg"), std::string::npos);
    // The participant's markup is text on the page, not markup.
    EXPECT_EQ(dom->find("<script>alert(1)</script>"), std::string::npos);
    EXPECT_NE(dom->find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Without the token: nothing of the data.
    const auto closed = research_testing::HeadlessChromium::DumpDom(
        "http://127.0.0.1:" + std::to_string(server.Port()) + "/dashboard/", 2000);
    // The page must have loaded at all, since the absence checks after it would mean nothing
    // without a document.
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->find("u-1"), std::string::npos);
    EXPECT_EQ(closed->find("data-ready"), std::string::npos);
    // A picture to look at, beside the test program.
    EXPECT_TRUE(research_testing::HeadlessChromium::Screenshot(url, std::filesystem::current_path() / "dashboard.png"));
    // Stopped here while the dashboard and the store behind its routes still exist; TearDown
    // releases both afterwards.
    server.Stop();
}

} // namespace
