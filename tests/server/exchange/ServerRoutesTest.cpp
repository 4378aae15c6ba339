// Further endpoints beside the research script path: exact and prefix paths,
// the request as the handler sees it, and the reply's status, body and headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "app/server/testing/LoopbackClient.h"

namespace {

// Starts a research server on the loopback address with three added routes and sends it real HTTP
// requests. The routes share one kind of handler, which copies the request into a list and replies
// with fixed text. The tests check the reply on the client's side and the copied requests on the
// handler's side. Store, protocol and server are built in that order, as the later ones hold on to
// the earlier; the member order destroys them in reverse.
class ServerRoutes : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<SqliteResearchStore> store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;
    std::mutex seenLock;
    std::vector<HttpRequest> seen;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-routes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        store = std::make_unique<SqliteResearchStore>();
        ASSERT_TRUE(store->Open(dir / SqliteResearchStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(*store, "0123456789abcdef", "", 4096);
        server = std::make_unique<ResearchServer>(*protocol, 2);
        // Builds a handler with its own copies of status and body. The text also goes into the
        // X-Route header, so a reply names the route that made it. The handler keeps a pointer to
        // the fixture, which must therefore outlive the running server.
        auto record = [this](int status, std::string body) {
            return [this, status, body](const HttpRequest& request) {
                std::lock_guard lock(seenLock);
                seen.push_back(request);
                HttpReply reply;
                reply.status = status;
                reply.body = body;
                reply.contentType = "application/json";
                reply.headers.emplace_back("X-Route", body);
                return reply;
            };
        };
        server->AddRoute({"POST", "/db", record(201, "db")});
        server->AddRoute({"GET", "/files/", record(200, "files"), true});
        server->AddRoute({"GET", "/a.b", record(200, "dot")});
        // Port 0 lets the system pick a free port; the tests read the chosen one from Port().
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
    }

    void TearDown() override {
        server->Stop();
        // With an error_code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(ServerRoutes, EachPathReachesItsHandlerOnlyByItsMethodAndShape) {
    research_testing::LoopbackClient client(server->Port());
    struct Case {
        bool post;
        const char* path;
        int status;
        const char* body; // "" when no route may answer
    };
    const std::vector<Case> cases = {
        {true, "/db", 201, "db"},
        {false, "/db", 404, ""},        // the route is POST only
        {true, "/db/more", 404, ""},    // exact paths are exact
        {false, "/files/a/b.js", 200, "files"},
        {false, "/files/", 200, "files"},
        {false, "/filesystem", 404, ""}, // a prefix is a path prefix, not a regular expression
        {false, "/a.b", 200, "dot"},
        {false, "/axb", 404, ""},        // the dot is a dot
    };
    for (const auto& c : cases) {
        const auto answer = c.post ? client.PostForm(c.path, "x=1") : client.Get(c.path);
        ASSERT_TRUE(answer) << c.path << ": " << client.Error();
        EXPECT_EQ(answer->status, c.status) << c.path;
        // The body is compared only where a route should answer; for a 404 its text is left open.
        if (*c.body) {
            EXPECT_EQ(answer->body, c.body) << c.path;
        }
    }
}

TEST_F(ServerRoutes, TheHandlerSeesTheBodyHeadersAndQuery) {
    research_testing::LoopbackClient client(server->Port());
    ASSERT_TRUE(client.PostForm("/db", "{\"a\":1}"));
    ASSERT_TRUE(client.Get("/files/x?name=a%20b&n=2"));
    // The handlers write to this list under the same lock.
    std::lock_guard lock(seenLock);
    // Stops the test here if a request was not recorded, since the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
    EXPECT_FALSE(seen[0].Header("content-type").empty()) << "header names match in any case";
    EXPECT_EQ(seen[0].Header("CONTENT-TYPE"), seen[0].Header("Content-Type"));
    EXPECT_EQ(seen[0].clientAddress, "127.0.0.1");
    EXPECT_EQ(seen[1].path, "/files/x");
    EXPECT_EQ(seen[1].Query("name"), "a b");
    EXPECT_EQ(seen[1].Query("n"), "2");
    EXPECT_EQ(seen[1].Query("missing"), "");
}

} // namespace
