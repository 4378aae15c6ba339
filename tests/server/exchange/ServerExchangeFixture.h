/*
 * Gives each test a running stack of store, committer, protocol and server, built in that order in
 * SetUp because each is constructed on the one before, and taken down in reverse. A test sends
 * through Call, Post or PostBody, each built on the next, and then reads the store directly to see
 * what was kept. EncodeForm and the public constants also serve tests that have a fixture of their
 * own.
 */
#pragma once
// A real research server on 127.0.0.1 (ephemeral port, SQLite store in a
// fresh folder) and a real HTTP client, in the test process.
#include <gtest/gtest.h>
#include "app/server/testing/LoopbackClient.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/server/GroupCommitter.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"

// Fields in the order the game sends them.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Escapes everything but letters, digits and - _ . ~, so a ';' in a value goes out as %3B and a
// '&' cannot split a field. The fields are not checked, which lets a test send a name twice or an
// empty value.
inline std::string EncodeForm(const Fields& fields) {
    static const char hex[] = "0123456789ABCDEF";
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        for (const std::string* part : {&name, &value}) {
            for (const char c : *part) {
                // Needed for bytes above 127: a negative char is undefined for isalnum and would
                // index hex out of range.
                const auto u = static_cast<unsigned char>(c);
                if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
                    body += c;
                } else {
                    body += '%';
                    body += hex[u >> 4];
                    body += hex[u & 15];
                }
            }
            if (part == &name) body += '=';
        }
    }
    return body;
}

struct Answer {
    int status = 0;
    std::string body;
};

class ServerExchange : public ::testing::Test {
public:
    static constexpr const char* token = "0123456789abcdef0123456789abcdef:89abcdef";
    static constexpr const char* testText = "499930;qdvbajzjimx";
    static constexpr std::size_t maxBody = 4096;
    static constexpr const char* crashLine =
        "u-42;[05/03/2026][09:07:41][07];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:CRASH,level:SCN_B,"
        "backAlpha:0.25,feetAlpha:1,beltOk:True";

protected:
    std::filesystem::path dir;
    std::unique_ptr<SqliteResearchStore> store;
    std::unique_ptr<GroupCommitter> committer;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-server-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's, so it needs a writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        StartServer();
    }

    void TearDown() override {
        StopServer();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Opens the file in dir again if there is one, which is how a restart keeps its data. Port 0
    // lets the system choose a free port.
    void StartServer() {
        store = std::make_unique<SqliteResearchStore>();
        ASSERT_TRUE(store->Open(dir / SqliteResearchStore::fileName));
        committer = std::make_unique<GroupCommitter>(*store);
        protocol = std::make_unique<ResearchProtocol>(*committer, token, testText, maxBody);
        server = std::make_unique<ResearchServer>(*protocol, 4);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        ASSERT_GT(server->Port(), 0);
    }

    void StopServer() {
        // The check and the resets allow a second call, as when a test has stopped the server
        // before TearDown does.
        if (server) server->Stop();
        server.reset();
        protocol.reset();
        committer.reset();
        store.reset();
    }

    Answer PostBody(const std::string& body, const std::string& path = ResearchServer::scriptPath) {
        research_testing::LoopbackClient client(server->Port());
        const auto result = client.PostForm(path, body);
        if (!result) {
            ADD_FAILURE() << "request failed: " << client.Error();
            // Status 0 matches no expected status, so the caller's own check fails too.
            return {};
        }
        return {result->status, result->body};
    }

    Answer Post(const Fields& fields) { return PostBody(EncodeForm(fields)); }

    Answer Call(const std::string& function, const std::string& data) {
        return Post({{"FunctionName", function}, {"Data", data}, {"IdSetting", token}});
    }

    std::vector<std::string> StoredLines() {
        std::vector<std::string> lines;
        EXPECT_TRUE(store->ForEachLine([&](const std::string& line) { lines.push_back(line); }));
        return lines;
    }

    std::map<std::string, std::string> StoredProfiles() {
        std::map<std::string, std::string> profiles;
        EXPECT_TRUE(store->ForEachProfile([&](const std::string& u, const std::string& r) { profiles[u] = r; }));
        return profiles;
    }
};
