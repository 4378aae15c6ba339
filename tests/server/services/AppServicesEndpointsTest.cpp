// The research server's app-service and house-ad endpoints over real HTTP on
// 127.0.0.1: anonymous sign-in, the bearer token, the remote configuration
// file, analytics events and crash reports with their export, and the
// creatives of the house-ad folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/server/AppServicesRoutes.h"
#include "app/server/AppServicesStore.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/ServerApp.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebService.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Headers = engine::WebRequest::Fields;

// Runs the research server with its app-service routes on a loopback port and uses the engine's
// own web client against it. Most player calls first sign in for a token and then send it as a
// bearer header, while the ad calls need none. Requests start asynchronously, and the helpers poll
// until they finish, so a test reads like straight-line code. Server and exports work on the same
// temporary directory: tests place configuration and ad files there and export stored rows from it
// while the server runs.
class AppServicesEndpoints : public ::testing::Test {
protected:
    fs::path dir;
    SqliteResearchStore research;
    AppServicesStore store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<AppServicesRoutes> routes;
    std::unique_ptr<ResearchServer> server;
    // Held by pointer so that the teardown can destroy the client before it stops the server.
    std::unique_ptr<engine::WebService> web = std::make_unique<engine::WebService>();

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "altuvo-appsvc-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ASSERT_TRUE(research.Open(dir / SqliteResearchStore::fileName));
        ASSERT_TRUE(store.Open(dir / AppServicesStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(research, "token", "test", 65536);
        server = std::make_unique<ResearchServer>(*protocol);
        // The limit of 4096 is what the 5000-character bodies in the tests exceed. The routes are
        // added before the server starts.
        routes = std::make_unique<AppServicesRoutes>(store, dir, 4096);
        routes->AddTo(*server);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
    }
    void TearDown() override {
        web.reset();   // closes the kept-alive connections, so the server stops at once
        server->Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server->Port()) + path; }
    // Polls on the test's own thread, sleeping 1 ms between rounds, for at most 10 seconds. After
    // that the request is returned even if unfinished, so callers notice a timeout through the
    // status they compare.
    std::shared_ptr<engine::WebRequest> Wait(std::shared_ptr<engine::WebRequest> r) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!r->isDone && std::chrono::steady_clock::now() < end) {
            web->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return r;
    }
    std::shared_ptr<engine::WebRequest> Post(const std::string& path, const std::string& body, const Headers& h = {}) {
        return Wait(engine::WebRequest::Post(Url(path), body, h));
    }
    std::shared_ptr<engine::WebRequest> Get(const std::string& path, const Headers& h = {}) {
        return Wait(engine::WebRequest::Get(Url(path), h));
    }
    // Signs in as a new anonymous player and returns the token. The checks here do not stop the
    // test, but a body that is not JSON makes parse throw, which fails it.
    std::string SignIn() {
        const auto r = Post("/services/v1/signin", "{}");
        EXPECT_EQ(r->status, 200);
        const auto j = json::parse(r->body);
        EXPECT_EQ(j["playerId"].get<std::string>().size(), 32u);
        return j["token"].get<std::string>();
    }
    static Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }
    // Runs the server program's export command inside the test process and returns its exit code.
    // The argument count must match the array, and the directory string must stay alive because
    // the array points into it. Error output is collected but not passed on.
    int Export(const char* what, std::string& out) {
        const std::string data = dir.string();
        const char* argv[] = {"altuvo-research-server", "export", "--csv", what, "--data-dir", data.c_str()};
        std::ostringstream o, e;
        const int code = ServerApp::Main(6, argv, o, e);
        out = o.str();
        return code;
    }
};

TEST_F(AppServicesEndpoints, EveryPlayerEndpointWantsAValidToken) {
    const std::string token = SignIn();
    const std::string other = SignIn();
    EXPECT_NE(token, other);
    // In order: no header, an empty token, one that sign-in did not return, the wrong scheme, a
    // real token without its first character, and a real token without a scheme.
    const Headers bad[] = {{}, Bearer(""), Bearer(std::string(64, '0')), {{"Authorization", "Basic " + token}},
                           Bearer(token.substr(1)), {{"Authorization", token}}};
    // The bodies sent here are acceptable in themselves, so the 401 must come from the header.
    for (const Headers& h : bad) {
        EXPECT_EQ(Get("/services/v1/config", h)->status, 401);
        EXPECT_EQ(Post("/services/v1/events", R"({"name":"x"})", h)->status, 401);
        EXPECT_EQ(Post("/services/v1/crash-reports", "report", h)->status, 401);
    }
    EXPECT_EQ(Get("/services/v1/config", Bearer(token))->status, 200);
    EXPECT_EQ(Get("/services/v1/config", Bearer(other))->status, 200);
    // Only digests of the tokens are kept.
    std::ifstream file(dir / AppServicesStore::fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

TEST_F(AppServicesEndpoints, TheConfigurationIsTheResearchersFileWithDefaultsForWhatItLacks) {
    const std::string token = SignIn();
    const json defaults = {{"interstitialEnabled", true}, {"interstitialCooldown", 5.0}, {"interstitialCooldownMultiplier", 1.0},
                           {"interstitialMaxCooldown", 10.0}, {"minAdShowTime", 1.0}};
    struct Case {
        const char* file;   // nullptr: no file
        json expected;
    };
    json three = defaults;
    // The JSON library compares integers and floating-point numbers by value, so this 3 also
    // equals a 3.0 in the reply.
    three["interstitialCooldown"] = 3;
    json off = defaults;
    off["interstitialEnabled"] = false;
    // Fallback works per key: in the third case false is kept, the text "3" has the wrong type and
    // gives way to 5.0, and the unknown key is dropped. A file that does not parse, or holds an
    // array, yields all the defaults.
    const Case cases[] = {
        {nullptr, defaults},
        {R"({"interstitialCooldown": 3})", three},
        {R"({"interstitialEnabled": false, "interstitialCooldown": "3", "other": 1})", off},
        {"{ not json", defaults},
        {"[1, 2]", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::error_code ec;
        // Clears the previous case's file, so a null entry really means no file. The server keeps
        // running between cases, so the expected replies depend on the file being read anew. A
        // missing file is no error for remove.
        fs::remove(dir / "remote-config.json", ec);
        if (c.file) std::ofstream(dir / "remote-config.json") << c.file;
        const auto r = Get("/services/v1/config", Bearer(token));
        ASSERT_EQ(r->status, 200);
        EXPECT_EQ(json::parse(r->body), c.expected);
    }
}

TEST_F(AppServicesEndpoints, EventsAreStoredAndExported) {
    std::string out;
    ASSERT_EQ(Export("--events", out), 0);   // nothing stored yet: the header alone
    EXPECT_EQ(out, "id,player,received,name,parameters\n");
    const std::string token = SignIn();
    // The note holds a comma and quotes on purpose, to exercise the CSV quoting checked below.
    auto r = Post("/services/v1/events", R"({"name":"gameStarted","parameters":{"version":"0.1.0","note":"a, \"quoted\" one"}})",
                  Bearer(token));
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body), json({{"stored", true}}));
    // Refused in turn: an empty body, an array instead of an object, a missing name, an empty
    // name, and parameters that are not an object.
    for (const char* bad : {"", "[]", R"({"parameters":{}})", R"({"name":""})", R"({"name":"x","parameters":[1]})"})
        EXPECT_EQ(Post("/services/v1/events", bad, Bearer(token))->status, 400) << bad;
    // Well-formed JSON with a name, so its size is the one thing wrong with it.
    EXPECT_EQ(Post("/services/v1/events", R"({"name":")" + std::string(5000, 'x') + "\"}", Bearer(token))->status, 400);

    ASSERT_EQ(Export("--events", out), 0);
    std::istringstream rows(out);
    std::string header, row, extra;
    std::getline(rows, header);
    std::getline(rows, row);
    EXPECT_EQ(header, "id,player,received,name,parameters");
    EXPECT_NE(row.find(",gameStarted,"), std::string::npos) << row;
    // The parameters come back as JSON with sorted keys, note before version although sent the
    // other way round. CSV then doubles each quote: the JSON text \"quoted\" is written as
    // \""quoted\"".
    EXPECT_NE(row.find(R"("{""note"":""a, \""quoted\"" one"",""version"":""0.1.0""}")"), std::string::npos) << row;
    // No second row may follow, which shows that the refused events were not stored.
    EXPECT_FALSE(std::getline(rows, extra));
}

TEST_F(AppServicesEndpoints, CrashReportsAreStoredAndExported) {
    const std::string token = SignIn();
    // The line breaks matter: the export must carry a report of several lines in one field.
    const std::string report = "signal: 11 SIGSEGV\naltuvo 0.1.0\nbreadcrumbs:\n0 [Level] Empty\nbacktrace:\n./altuvo(+0x1234)\n";
    auto r = Post("/services/v1/crash-reports", report, Bearer(token));
    ASSERT_EQ(r->status, 200);
    EXPECT_TRUE(json::parse(r->body)["stored"].get<bool>());
    EXPECT_EQ(Post("/services/v1/crash-reports", "", Bearer(token))->status, 400);
    EXPECT_EQ(Post("/services/v1/crash-reports", std::string(5000, 'r'), Bearer(token))->status, 400);

    std::string out;
    const std::string data = dir.string();
    const char* argv[] = {"altuvo-research-server", "export", "--crash-reports", "--data-dir", data.c_str()};
    std::ostringstream o, e;
    ASSERT_EQ(ServerApp::Main(5, argv, o, e), 0) << e.str();
    out = o.str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the header, then the row with id 1.
    EXPECT_EQ(out.rfind("id,player,received,report\n1,", 0), 0u) << out;
    // The line breaks stay raw inside the field, so the output is searched as one text and not
    // split into lines.
    EXPECT_NE(out.find("0 [Level] Empty\nbacktrace:"), std::string::npos) << out;
}

TEST_F(AppServicesEndpoints, HouseAdsComeOnlyFromTheirFolder) {
    // The unit parameter of a request names the folder below house-ads.
    const fs::path unit = dir / "house-ads" / "interstitial";
    fs::create_directories(unit);
    std::ofstream(unit / "ad.json") << R"({"image": "a.png", "link": "https://example.org/", "minDisplaySeconds": 3})";
    std::ofstream(unit / "a.png", std::ios::binary) << "\x89PNG-bytes";
    // This file exists outside the ad folder, so the last check cannot pass merely because its
    // target is missing.
    std::ofstream(dir / "secret.png") << "not for players";

    auto r = Get("/ads/v1/creative?unit=interstitial");
    ASSERT_EQ(r->status, 200);
    // The image name from the file is replaced by the address of the image endpoint for the unit;
    // link and display time pass through unchanged.
    EXPECT_EQ(json::parse(r->body), json({{"image", "/ads/v1/image?unit=interstitial"}, {"link", "https://example.org/"}, {"minDisplaySeconds", 3}}));
    r = Get("/ads/v1/image?unit=interstitial");
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "\x89PNG-bytes");

    // The second path decodes to "../house-ads/interstitial", which from the house-ads folder
    // leads back to the real unit. It must still get 404, so the name itself is refused.
    // "rewarded" is a plain name that has no folder.
    for (const char* path : {"/ads/v1/creative?unit=..", "/ads/v1/creative?unit=..%2Fhouse-ads%2Finterstitial", "/ads/v1/image?unit=",
                             "/ads/v1/creative?unit=rewarded", "/ads/v1/image?unit=.hidden"})
        EXPECT_EQ(Get(path)->status, 404) << path;
    // From the unit's folder this path leads to the secret.png written above. The temporary stream
    // closes at the end of the statement, so the new text is on file before the request goes out.
    std::ofstream(unit / "ad.json") << R"({"image": "../../secret.png"})";
    EXPECT_EQ(Get("/ads/v1/image?unit=interstitial")->status, 404);
}

} // namespace
