/*
 * Runs server and client of the database service inside one test process, with the client side
 * driven by hand. SetUp prepares settings, schema and optionally PostgreSQL before StartServer
 * opens the stores and binds a port; only then does the web service join the loop. Client work
 * advances while Pump steps that loop, so a test queues a request, pumps until a condition holds
 * and then checks the result. Two extra routes, one slow and one faulty, lead to the same database
 * as the regular one. TearDown takes everything apart in dependency order.
 */
#pragma once
// The research server with its database service on 127.0.0.1 (ephemeral
// port, SQLite files in a fresh folder), and the storage toolkit's sender on
// a headless engine loop with the real web layer, in the test process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../store/PostgresInstance.h"
#include "app/server/DatabaseService.h"
#include "app/server/PostgresDatabaseBackend.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/net/Network.h"
#include "engine/net/WebService.h"
#include "engine/platform/Platform.h"
#include "toolbox/storage/DbConnectionManager.h"
#include "toolbox/storage/SecureSender.h"

namespace db_test {

using namespace ostrane::toolbox::network;

// Holds both ends of the connection. Route handlers run outside the test's thread, which is why
// the counters they share with the tests are atomic.
class DatabaseFixture : public ::testing::Test {
public:
    static constexpr const char* user = "altuvo-db";
    static constexpr const char* password = "p\xC3\xA4ss:w\xC3\xB6rd 42";   // "päss:wörd 42": non-ASCII and a colon

protected:
    // Root of all files of one test: schema.sql, client/ for the application's data and server/
    // for the databases. Removing it leaves no state for the next test.
    std::filesystem::path dir;
    std::unique_ptr<SqliteResearchStore> store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<ResearchServer> server;
    std::unique_ptr<engine::WebService> web;
    // The port actually bound, kept after StopServer so that a test can ask for the same one
    // again.
    int port = 0;
    // Calls of the "/slow" route (the database service behind a delay on the first call).
    std::atomic<int> slowCalls{0};
    // "/flaky": the first pdoAnswers calls get a database-layer failure, the
    // first garbageAnswers calls a body that is no Responses record; then
    // the database service answers.
    std::atomic<int> pdoAnswers{0};
    // Both counters are read with fetch_sub(1) > 0, so a value of 1 affects exactly one call and
    // later calls merely count below zero. A test can set a counter again at any point.
    std::atomic<int> garbageAnswers{0};
    // Real seconds, whereas the sender's timeout runs on game time; the slow-answer test depends
    // on that difference.
    double slowSeconds = 1.5;
    PostgresInstance postgresInstance;
    std::string postgres;   // the service's tables in PostgreSQL when set

    // Overridden by the suites that run on PostgreSQL as well.
    virtual bool UsePostgres() const { return false; }

    // A skip returns from here before the server exists, yet TearDown still runs, so it has to
    // cope with null members.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-db-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::Settings::Clear();
        engine::Settings::Set("toolbox", "password", "Test-password-of-44-printable-ASCII-chars!!1");
        engine::Settings::Set("toolbox", "salt", "000102030405060708090a0b0c0d0e0f");
        engine::Settings::Set("toolbox", "mask_alphabet",
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !#$%&()*+,-./:;<=>?@_");
        engine::Platform::SetDataDir(dir / "client");
        engine::Platform::isEditor = false;
        // Fixes reachability so that the result does not depend on the machine's network; the
        // restart test switches it to false to play offline.
        engine::Network::overrideReachable = true;
        {
            // The enclosing block closes the stream, so the schema is completely on disk before
            // the service reads it. The table hidden is created but left out of Config's tables,
            // which lets a test tell a forbidden table from a missing one.
            std::ofstream schema(dir / "schema.sql");
            schema << "CREATE TABLE IF NOT EXISTS scores(id TEXT PRIMARY KEY, points INTEGER, player TEXT);\n"
                      "CREATE TABLE IF NOT EXISTS hidden(id TEXT PRIMARY KEY);\n";
        }
        if (UsePostgres()) {
            if (!PostgresDatabaseBackend::Available()) GTEST_SKIP() << "built without libpq";
            std::string why;
            postgres = postgresInstance.Start(why);
            if (postgres.empty()) GTEST_SKIP() << why;
        }
        StartServer(0);
        engine::SceneManager::Reset();
        // MakeClient creates its nodes in the active scene, so there has to be one before a test
        // body runs.
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        web = std::make_unique<engine::WebService>();
        // The loop gets a raw pointer while web keeps ownership.
        engine::Loop::AddService(web.get());
    }

    // The scene and its client components go while the web service still exists, and the loop
    // forgets that service before web is reset. The server follows, and PostgreSQL stops last
    // because the database service may be using it.
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::SceneManager::Reset();
        engine::Loop::ClearServices();
        web.reset();
        StopServer();
        postgresInstance.Stop();
        engine::Network::overrideReachable.reset();
        engine::Platform::SetDataDir({});
        engine::Settings::Clear();
        engine::Log::SetSink({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Reads postgres at the time of the call, so it must come after the instance has started. An
    // empty string there leaves the service on the SQLite file.
    DatabaseService::Config Config() const {
        DatabaseService::Config c;
        c.user = user;
        c.password = password;
        c.tables = {"scores"};
        c.file = dir / "server" / DatabaseService::fileName;
        c.schema = dir / "schema.sql";
        c.postgres = postgres;
        return c;
    }

    // Port 0 takes any free port; a restart passes the old one. The files under server/ are
    // reopened and not recreated, so rows from before a stop are still there.
    void StartServer(int wantedPort) {
        std::filesystem::create_directories(dir / "server");
        store = std::make_unique<SqliteResearchStore>();
        ASSERT_TRUE(store->Open(dir / "server" / SqliteResearchStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(*store, "research-token", "499930;qdvbajzjimx", 65536);
        database = std::make_unique<DatabaseService>(Config());
        std::string error;
        ASSERT_TRUE(database->Open(error)) << error;
        // The same port again after a stop: the old socket may linger briefly.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Every attempt gets a fresh server object with its routes. Fifty attempts with 100 ms
            // between them give a lingering socket about five seconds.
            BuildServer();
            if (server->Start("127.0.0.1", wantedPort)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_GT(server->Port(), 0);
        port = server->Port();
    }

    void BuildServer() {
        server = std::make_unique<ResearchServer>(*protocol, 4);
        server->AddRoute(database->Route());
        // fetch_add returns the old value, so only the first call sleeps. That call still reaches
        // the database afterwards, even if its client has given up by then.
        server->AddRoute({"POST", "/slow", [this](const HttpRequest& r) {
                              if (slowCalls.fetch_add(1) == 0)
                                  std::this_thread::sleep_for(std::chrono::duration<double>(slowSeconds));
                              return database->Handle(r);
                          }});
        server->AddRoute({"POST", "/flaky", [this](const HttpRequest& r) {
                              HttpReply reply;
                              // Garbage is served before the other failure is considered, and such
                              // a call does not use up pdoAnswers.
                              if (garbageAnswers.fetch_sub(1) > 0) {
                                  reply.body = "<html>maintenance</html>";
                                  return reply;
                              }
                              // The body is a well-formed record whose pdoException is set, and
                              // the insert itself never reaches the database.
                              if (pdoAnswers.fetch_sub(1) > 0) {
                                  reply.body = R"({"receivedJson":"","responseArray":[{"type":"insert","dataType":"scores",)"
                                               R"("dataJson":[],"pdoException":"SQLSTATE[HY000]: General error: disk I/O",)"
                                               R"("sqlError":["HY000","10","disk I/O error"]}],"debugMessages":[]})";
                                  return reply;
                              }
                              return database->Handle(r);
                          }});
    }

    // The server goes first because its handlers use the database and the protocol; the protocol
    // in turn goes before its store. The null check allows a call when no server was started.
    void StopServer() {
        if (server) server->Stop();
        server.reset();
        database.reset();
        protocol.reset();
        store.reset();
    }

    std::string Url(const std::string& path = "/db") const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // The URL is fixed with the current port when this is called. A client made before a restart
    // therefore reaches the new server only if that one takes the same port.
    AccessData Access(const std::string& pw = password, const std::string& path = "/db") const {
        return AccessData::FromPlain(Url(path), user, pw, true);
    }

    // Frames of `dt` seconds of game time, with a little real time for the
    // server to answer, until done() or the real-time limit.
    bool Pump(const std::function<bool()>& done, double realSeconds = 10.0, float dt = 0.02f) {
        // The limit is real time while dt is game time: with dt = 0.1, five game seconds pass in
        // 50 frames, which sleep for only about 50 ms. done() is tested before the first step, so
        // a condition that already holds costs no frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Loop::Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Plain pointers to components owned by their scene node; they dangle once SceneManager::Reset
    // has run.
    struct Client {
        DbConnectionManager* manager = nullptr;
        SecureSender* sender = nullptr;
    };
    Client MakeClient(const AccessData& access, bool withSender = true) {
        engine::Node* n = engine::SceneManager::Active().CreateRoot("Database");
        Client c;
        c.manager = n->AddComponent<DbConnectionManager>();
        c.manager->accessData = access;
        if (withSender) {
            c.sender = n->AddComponent<SecureSender>();
            c.sender->continueSend = false;   // sends only on a request, an answer or a retry
        }
        return c;
    }

    // One batch straight through the manager; nullopt for no answer.
    std::optional<Responses> Ask(DbConnectionManager& manager, const std::vector<Request>& batch) {
        // A separate flag is needed because nullopt is itself a possible answer and cannot stand
        // for "not called yet".
        bool called = false;
        std::optional<Responses> answer;
        manager.Query(batch, [&](const std::optional<Responses>& r) {
            called = true;
            answer = r;
        });
        EXPECT_TRUE(Pump([&] { return called; }));
        return answer;
    }

    // Equal arguments give equal text, with the keys in the order written here, so tests can
    // compare a queued request with a newly built one.
    static Request Insert(const std::string& id, int points, const std::string& player = "p") {
        return {"insert", "scores",
                nlohmann::ordered_json{{"id", id}, {"points", points}, {"player", player}}.dump(), ""};
    }
    // An empty condition selects every row; for a delete the service refuses the same thing.
    static Request SelectAll() { return {"select", "scores", "", ""}; }
};

} // namespace db_test
