// What a slow, idle or hostile client may cost the server, and what a busy
// store does to the requests that wait on it: a real server on 127.0.0.1
// with short deadlines, raw TCP clients and a real SQLite store.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "ServerExchangeFixture.h"
#include "app/server/GroupCommitter.h"
#include "app/server/testing/SqliteLock.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* token = ServerExchange::token;

// Writes the request out by hand so that a test can drip, split or overload it. Each extra header
// must end in CRLF, as the next CRLF closes the head, and an empty contentType leaves that field
// out. No Connection field is sent, so under HTTP/1.1 the connection stays open until one side
// ends it.
std::string PostRequest(const std::string& body, const std::string& extraHeaders = "",
                        const std::string& contentType = "application/x-www-form-urlencoded") {
    return std::string("POST ") + ResearchServer::scriptPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (contentType.empty() ? std::string() : "Content-Type: " + contentType + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

std::string LineBody(const std::string& line, const std::string& id = token) {
    return EncodeForm({{"FunctionName", "2"}, {"Data", line}, {"IdSetting", id}});
}

// The code stands at characters 9 to 11: "HTTP/1.1 503" gives 503. An answer under 12 characters
// or with another start gives 0, which matches no expected status, so a connection closed without
// an answer shows up as a failed check.
int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// Unlike in ServerExchange, SetUp only makes the folder and sets the limits; the test calls Start
// itself. A test that needs other limits, another store deadline or a route changes the fields
// first, since Start hands them over before the server listens.
class ServerLimitsTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<SqliteResearchStore> store;
    std::unique_ptr<GroupCommitter> committer;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;
    ServerLimits limits;
    GroupCommitter::Options batching;
    std::vector<HttpRoute> routes;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-limits-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The timeouts are short so that a test can sit through them. The store's 700 ms lie below
        // the 1000 ms that Exchange waits by default, so a 503 would still reach the client.
        limits.headTimeout = 1000ms;
        limits.bodyTimeout = 1000ms;
        limits.idleTimeout = 2;
        limits.keepAliveRequests = 3;
        limits.maxHeaders = 20;
        limits.maxHeadBytes = 4096;
        limits.stopTimeout = 3000ms;
        batching.deadline = 700ms;
    }

    void TearDown() override {
        // The test may have stopped the server already, so Stop has to accept a second call. The
        // objects then go in reverse order, each being built on the one made before it.
        if (server) server->Stop();
        server.reset();
        protocol.reset();
        committer.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Two request workers only: a design that gave each connection a worker
    // would be stuck at once.
    void Start() {
        store = std::make_unique<SqliteResearchStore>();
        ASSERT_TRUE(store->Open(dir / SqliteResearchStore::fileName));
        committer = std::make_unique<GroupCommitter>(*store, batching);
        protocol = std::make_unique<ResearchProtocol>(*committer, token, ServerExchange::testText, 65536);
        server = std::make_unique<ResearchServer>(*protocol, 2);
        server->SetLimits(limits);
        for (auto& r : routes) server->AddRoute(r);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
    }

    // One request on a fresh connection; the whole answer within the limit.
    std::string Exchange(const std::string& request, std::chrono::milliseconds limit = 1000ms) {
        // Waits only for the blank line after the head, so the result may lack some of the body.
        // If the time runs out or the server closes, whatever has come is returned, perhaps
        // nothing. The checks are EXPECT because ASSERT cannot be used in a function that returns
        // a value.
        RawConnection c(server->Port());
        EXPECT_TRUE(c.Open());
        EXPECT_TRUE(c.Send(request));
        std::string got;
        c.ReadUntil("\r\n\r\n", limit, got);
        return got;
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        EXPECT_TRUE(store->ForEachLine([&](const std::string& l) { lines.push_back(l); }));
        return lines;
    }
};

TEST_F(ServerLimitsTest, IdleAndTricklingClientsDoNotHoldUpAGoodOne) {
    Start();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(idle.back()->Open());
    }
    // Eight clients sending their head a byte at a time.
    std::atomic<bool> done = false;
    std::vector<std::thread> trickle;
    for (int i = 0; i < 8; ++i)
        trickle.emplace_back([&] {
            RawConnection c(server->Port());
            const std::string head = PostRequest(LineBody("slow"));
            // At ten bytes a second the head is far from complete when its 1000 ms are over. A
            // failed Send then ends the thread, and done ends it if the good client finishes
            // first.
            for (std::size_t b = 0; b < head.size() && !done; ++b) {
                if (!c.Send(head.substr(b, 1))) return;
                std::this_thread::sleep_for(100ms);
            }
        });
    std::this_thread::sleep_for(200ms);
    // The good client: each answer arrives within a second.
    for (int i = 0; i < 10; ++i) {
        const std::string answer = Exchange(PostRequest(LineBody("good " + std::to_string(i))));
        EXPECT_EQ(StatusOf(answer), 200) << i << ": " << answer;
    }
    done = true;
    for (auto& t : trickle) t.join();
    EXPECT_EQ(Lines().size(), 10u);
}

TEST_F(ServerLimitsTest, AHeadOrBodySentTooSlowlyIsCutOffAtItsDeadline) {
    Start();
    struct Case {
        const char* what;
        std::string first; // sent at once
        std::string drip;  // then a byte of it every 200 ms
    };
    const std::string body = LineBody("never complete");
    const std::string full = PostRequest(body);
    // Keeps the final blank line, so that in the second case only the body is late.
    const std::string head = full.substr(0, full.size() - body.size());
    const std::vector<Case> cases = {
        {"head", "", head},
        {"body", head, body},
    };
    for (const auto& c : cases) {
        RawConnection slow(server->Port());
        ASSERT_TRUE(slow.Send(c.first)) << c.what;
        bool cut = false;
        // The drip alone would take far longer than the deadline.
        for (std::size_t b = 0; b < c.drip.size() && !cut; ++b) {
            if (!slow.Send(c.drip.substr(b, 1))) {
                cut = true;
                break;
            }
            // Read serves as the 200 ms pause and also notices the server closing. That is the
            // earlier sign, since a first send after the peer's close can still succeed.
            bool closed = false;
            const std::string got = slow.Read(200ms, closed);
            cut = closed;
            // Gives up at b = 21, after some 4.4 seconds, against a deadline of 1000 ms.
            if (b * 200 > 4000) break;
        }
        EXPECT_TRUE(cut) << c.what << " was still being read after four deadlines";
    }
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ServerLimitsTest, HeadsOverTheLimitsAndOtherMethodsAreRefused) {
    Start();
    std::string manyHeaders;
    // These 40 fields add only 630 bytes, so they trip the limit of 20 fields and not the one of
    // 4096 bytes. The huge header is the reverse: a single field of over 8000 bytes.
    for (int i = 0; i < 40; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    const std::string hugeHeader = "X-Huge: " + std::string(8000, 'a') + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The last case sends no body at all: 70000 against the 65536 set in Start must be refused on
    // the declared length.
    const std::vector<Case> cases = {
        {"too many header fields", PostRequest(LineBody("a"), manyHeaders), 431},
        {"head over its size", PostRequest(LineBody("b"), hugeHeader), 431},
        {"GET on the script path", std::string("GET ") + ResearchServer::scriptPath + " HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"PUT on the script path",
         std::string("PUT ") + ResearchServer::scriptPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        {"declared body over max_body",
         std::string("POST ") + ResearchServer::scriptPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        const std::string answer = Exchange(c.request);
        EXPECT_EQ(StatusOf(answer), c.status) << c.what << ": " << answer.substr(0, 200);
        // HTTP requires a 405 to name the methods that are allowed.
        if (c.status == 405) {
            EXPECT_NE(answer.find("Allow: POST"), std::string::npos) << answer;
        }
    }
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_F(ServerLimitsTest, LongLinesAreStoredWhateverTheContentType) {
    Start();
    const std::string nineK = "u-1;" + std::string(9 * 1024, 'n');
    // Encoded with the other fields this makes a body of 61320 bytes, below the limit of 65536.
    const std::string sixtyK = "u-2;" + std::string(60 * 1024 - 200, 's');
    struct Case {
        std::string line;
        std::string contentType;
    };
    // The added t and m keep the last two lines distinct: a repeated line would be kept once, and
    // the count of 5 below would fall short.
    const std::vector<Case> cases = {
        {nineK, "application/x-www-form-urlencoded"},
        {sixtyK, "application/x-www-form-urlencoded"},
        {nineK + "t", "text/plain"},
        {nineK + "m", ""},
    };
    for (const auto& c : cases) {
        const std::string answer = Exchange(PostRequest(LineBody(c.line), "", c.contentType), 3000ms);
        EXPECT_EQ(StatusOf(answer), 200) << c.line.size() << " bytes as " << c.contentType << ": " << answer.substr(0, 200);
    }
    // A chunked body counts against max_body the same way.
    RawConnection chunked(server->Port());
    const std::string body = LineBody("u-3;chunked");
    char size[16];
    // A chunk's size goes out in hexadecimal: this body has 87 bytes, so "57". The chunk of size 0
    // ends the body.
    std::snprintf(size, sizeof size, "%zx", body.size());
    ASSERT_TRUE(chunked.Send(std::string("POST ") + ResearchServer::scriptPath +
                             " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n"));
    std::string got;
    chunked.ReadUntil("\r\n\r\n", 1000ms, got);
    EXPECT_EQ(StatusOf(got), 200) << got;
    const auto lines = Lines();
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).count(sixtyK), 1u);
}

TEST_F(ServerLimitsTest, AConnectionIsClosedAfterItsKeepAliveRequests) {
    Start();
    RawConnection c(server->Port());
    std::string all;
    for (int i = 0; i < 3; ++i) {
        // The answer to a stored line has no body, so nothing is left over to be read with the
        // next answer.
        ASSERT_TRUE(c.Send(PostRequest(LineBody("kept " + std::to_string(i)))));
        std::string got;
        ASSERT_TRUE(c.ReadUntil("\r\n\r\n", 1000ms, got)) << i;
        EXPECT_EQ(StatusOf(got), 200);
        all += got;
    }
    bool closed = false;
    c.Read(1000ms, closed);
    EXPECT_TRUE(closed) << "the third answer ends the connection";
    EXPECT_NE(all.find("Connection: close"), std::string::npos) << all;
}

TEST_F(ServerLimitsTest, ALockedStoreGives503ToItsWaitersAnd403AtOnceToAWrongToken) {
    // Longer than the 1000 ms allowed to the two quick requests below, so they cannot pass by
    // waiting out the store's deadline.
    batching.deadline = 2000ms;
    Start();
    ASSERT_EQ(StatusOf(Exchange(PostRequest(LineBody("before"))))
              , 200);
    research_testing::SqliteLock lock(dir / SqliteResearchStore::fileName);
    ASSERT_TRUE(lock.Held());

    // Waiters on the store, on their own connections.
    std::vector<std::unique_ptr<RawConnection>> waiting;
    // Four waiters against two workers: if a waiting request held its worker, the two requests
    // below would find none free.
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(waiting.back()->Send(PostRequest(LineBody("while locked " + std::to_string(i)))));
    }
    // While they wait, the wrong token and the start-up test are answered.
    // Well within the store's deadline.
    EXPECT_EQ(StatusOf(Exchange(PostRequest(LineBody("intruder", "wrong-token")), 1000ms)), 403);
    EXPECT_EQ(StatusOf(Exchange(PostRequest(EncodeForm({{"FunctionName", "1"}, {"Data", ServerExchange::testText}})), 1000ms)),
              200);
    for (auto& w : waiting) {
        std::string got;
        ASSERT_TRUE(w->ReadUntil("\r\n\r\n", 5000ms, got));
        EXPECT_EQ(StatusOf(got), 503) << got;
    }
    ASSERT_TRUE(lock.Held()) << "the 503s came while the store was still locked";
    lock.Release();
    EXPECT_EQ(StatusOf(Exchange(PostRequest(LineBody("after")))), 200);
    // A line answered 503 may still be stored by the batch that was waiting
    // for the lock (the game sends it again and it is kept once); the lines
    // answered 200 are there.
    const auto lines = Lines();
    EXPECT_EQ(lines.front(), "before");
    EXPECT_EQ(lines.back(), "after");
    // A set as large as the list means that no line is there twice. The total is left open because
    // of the lines answered 503.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST_F(ServerLimitsTest, ConcurrentPostsShareTransactionsAndAllAreStored) {
    Start();
    constexpr int clients = 32;
    constexpr int each = 10;
    std::atomic<int> ok = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                const std::string answer =
                    Exchange(PostRequest(LineBody("c" + std::to_string(t) + " n" + std::to_string(i))), 5000ms);
                if (StatusOf(answer) == 200) ++ok;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok, clients * each);
    const auto lines = Lines();
    // 320 distinct lines here and 320 in all below: none lost and none stored twice.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), static_cast<std::size_t>(clients * each));
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(clients * each));
    // Fewer than 320 batches means that at least one carried several lines. How many share a batch
    // depends on timing, so the bound is no tighter.
    EXPECT_LT(committer->Batches(), clients * each) << "concurrent posts share commits";
}

TEST_F(ServerLimitsTest, StopAnswersTheRequestInProgressAndEndsIdleConnections) {
    std::atomic<bool> entered = false;
    // Added before Start, which passes the routes on. The handler refers to entered, so the server
    // has to be stopped before that variable goes; the Stop below sees to it.
    routes.push_back({"GET", "/slow", [&](const HttpRequest&) {
                          entered = true;
                          std::this_thread::sleep_for(400ms);
                          HttpReply reply;
                          reply.body = "finished";
                          return reply;
                      }});
    Start();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 16; ++i) idle.push_back(std::make_unique<RawConnection>(server->Port()));
    RawConnection busy(server->Port());
    ASSERT_TRUE(busy.Send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));
    while (!entered) std::this_thread::sleep_for(5ms);
    server->Stop();
    std::string got;
    // Stop has returned by now, and the answer waits in the socket's receive buffer.
    busy.ReadUntil("finished", 1000ms, got);
    EXPECT_EQ(StatusOf(got), 200) << got;
    EXPECT_NE(got.find("finished"), std::string::npos);
    for (auto& c : idle) {
        bool closed = false;
        c->Read(1000ms, closed);
        EXPECT_TRUE(closed);
    }
}

} // namespace

namespace {

// A stop must never race the server's polling threads (the library's own
// quiesce did, and aborted the process now and then): many starts and stops,
// each with clients connecting while it stops; a server started afterwards
// serves as before.
TEST_F(ServerLimitsTest, StopsCleanlyWhileClientsKeepConnecting) {
    // Run for the store, committer and protocol, which the servers in the loop share.
    Start();
    server->Stop();
    for (int round = 0; round < 150; ++round) {
        ResearchServer again(*protocol, 2);
        again.SetLimits(limits);
        ASSERT_TRUE(again.Start("127.0.0.1", 0)) << round;
        std::atomic<bool> done = false;
        // The port is copied before the thread starts, so the thread does not read from the server
        // object while that is being stopped.
        std::thread knocking([&, port = again.Port()] {
            while (!done) RawConnection c(port);
        });
        std::this_thread::sleep_for(1ms);
        again.Stop();
        // Set after Stop returns, so that connections keep coming for the whole of it. Once the
        // port is closed a connect just fails and the loop goes on.
        done = true;
        knocking.join();
    }
    server = std::make_unique<ResearchServer>(*protocol, 2);
    server->SetLimits(limits);
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    EXPECT_EQ(StatusOf(Exchange("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n")), 404);
}

TEST_F(ServerLimitsTest, NoMoreConnectionsThanTheCapAreServedAtOnce) {
    limits.maxConnections = 12;
    limits.idleTimeout = 30; // no slot frees itself during the test
    Start();
    std::vector<std::unique_ptr<RawConnection>> held;
    // A connect can succeed even beyond the cap, as the system queues connections the server has
    // not accepted. Only an answer shows that one is served.
    for (int i = 0; i < 20; ++i) held.push_back(std::make_unique<RawConnection>(server->Port()));
    std::this_thread::sleep_for(200ms); // all accepted or turned away
    int served = 0, closed = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (!held[i]->Open() || !held[i]->Send(PostRequest(LineBody("held " + std::to_string(i))))) {
            ++closed;
            continue;
        }
        std::string got;
        // Each connection sends one of its 3 allowed requests, so a served one stays open and
        // keeps its slot. Those beyond the cap run into the 400 ms; with 8 of them that takes
        // about 3.2 seconds.
        if (held[i]->ReadUntil("\r\n\r\n", 400ms, got) && StatusOf(got) == 200) ++served;
        else ++closed;
    }
    // Without this a server that answers nobody would pass the cap check.
    EXPECT_GT(served, 0);
    EXPECT_LE(served, 12) << "never more connections than the cap";
    EXPECT_EQ(served + closed, 20);
    held.clear();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(StatusOf(Exchange(PostRequest(LineBody("after")))), 200) << "room again once they have gone";
    // Those over the cap waited unaccepted; what they had sent may be
    // served once there is room.
    EXPECT_GE(Lines().size(), static_cast<std::size_t>(served + 1));
}

TEST_F(ServerLimitsTest, StopAnswers503ToWhatStillWaitsOnTheStoreAtItsDeadline) {
    limits.stopTimeout = 300ms;
    batching.deadline = 10000ms; // longer than the stop: the stop decides
    Start();
    ASSERT_EQ(StatusOf(Exchange(PostRequest(LineBody("first")))), 200);
    research_testing::SqliteLock lock(dir / SqliteResearchStore::fileName);
    ASSERT_TRUE(lock.Held());
    RawConnection waiting(server->Port());
    ASSERT_TRUE(waiting.Send(PostRequest(LineBody("waits"))));
    // Gives the request time to reach the store and wait there before the stop begins.
    std::this_thread::sleep_for(100ms);
    // On its own thread because Stop blocks while the test has to read the answer and check the
    // lock. Until the join only EXPECT is used: leaving early would destroy a thread object not
    // yet joined and end the process.
    std::thread stop([&] { server->Stop(); });
    std::string got;
    waiting.ReadUntil("\r\n\r\n", 3000ms, got);
    EXPECT_EQ(StatusOf(got), 503) << got;
    EXPECT_TRUE(lock.Held()) << "answered while the store was still locked";
    // Released before the join, so that a write still waiting for the lock cannot hold up the
    // stop.
    lock.Release();
    stop.join();
}

} // namespace
