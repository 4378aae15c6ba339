/*
 * Follows queued requests from the sender through the network into the database and back, under
 * failures of each stage. Every test compares two views: what the server stored, read by a second
 * client, and what the sender still holds in memory and in its file. The rule behind them is that
 * a request leaves the queue only when the service has dealt with it, so an outage, a timeout or a
 * restart may delay a request but not lose it. Pump's dt is raised where pauses must pass quickly.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "toolbox/storage/Encrypter.h"
#include "toolbox/storage/Requests.h"
#include "toolbox/storage/SerializableObjectFileUtility.h"

using namespace db_test;
using Row = std::map<std::string, nlohmann::ordered_json>;

namespace {

class SenderEndToEnd : public DatabaseFixture {
protected:
    // Reads through a client of its own, with the right password and the regular route, so it
    // works even when the client under test is misconfigured. The order is the one the select
    // returns, which the tests take as the order of insertion. No answer gives an empty list.
    std::vector<std::string> StoredIds() {
        auto reader = MakeClient(Access(), false);
        const auto rows = Ask(*reader.manager, {SelectAll()});
        std::vector<std::string> ids;
        if (!rows) return ids;
        for (std::size_t i = 0; i < rows->responseArray[0].dataJson.size(); ++i)
            ids.push_back(Responses::GetObject<Row>(rows, 0, i).at("id").get<std::string>());
        return ids;
    }
    // Loads the file anew on each call, so it shows what a restarted application would find and
    // not the sender's memory. A file that cannot be loaded counts as an empty queue.
    std::vector<Request> Outbox() {
        auto stored = ostrane::toolbox::SerializableObjectFileUtility(
                          SecureSender::OutboxFile(), true, ostrane::toolbox::Encrypter::pwd())
                          .Load<Requests>();
        return stored ? stored->requestArray : std::vector<Request>{};
    }
};

} // namespace

TEST_F(SenderEndToEnd, QueueDrainsInOrderAndADuplicateLeavesForGood) {
    auto client = MakeClient(Access());
    for (const char* id : {"a", "b", "c"}) EXPECT_TRUE(client.sender->AddRequest(Insert(id, 1)));
    // Waits for both: an empty queue and no send still under way.
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }));
    EXPECT_TRUE(Outbox().empty());
    // "b" again: the service answers 23000, the request is done (not retried).
    EXPECT_TRUE(client.sender->AddRequest(Insert("b", 2)));
    EXPECT_TRUE(client.sender->AddRequest(Insert("d", 1)));
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }));
    // The duplicate was answered and therefore is no failure, so no retry pause may have started.
    EXPECT_EQ(client.sender->retryPause(), 0.0);
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"a", "b", "c", "d"}));

    // The duplicate is what the error readers call sql_duplicateEntry.
    const auto again = Ask(*client.manager, {Insert("a", 5)});
    EXPECT_EQ(Responses::GetError(again), DbConnectionErrorTypes::sql_duplicateEntry);
    EXPECT_EQ(Responses::GetSqlErrorCode(again), "23000");
}

TEST_F(SenderEndToEnd, WrongPasswordGets401AndTheQueueIsKept) {
    // An empty batch is enough here: the credentials are refused whatever the body holds.
    auto raw = engine::WebRequest::Post(Url(), R"({"requestArray":[]})", {}, engine::WebRequest::BasicAuth{user, "wrong"});
    ASSERT_TRUE(Pump([&] { return raw->isDone; }));
    EXPECT_EQ(raw->status, 401);
    // Credentials that cannot be sent as Basic authentication are refused
    // before anything goes out.
    for (const auto& bad : {engine::WebRequest::BasicAuth{"a:b", "x"}, engine::WebRequest::BasicAuth{"a", "x\r\nHost: evil"}}) {
        // A colon in the user name would move the split between name and password, and a line
        // break in the password would start a new header. Status 0 shows that no HTTP answer was
        // involved.
        auto refused = engine::WebRequest::Post(Url(), "{}", {}, bad);
        ASSERT_TRUE(Pump([&] { return refused->isDone; }));
        EXPECT_EQ(refused->status, 0);
        EXPECT_NE(refused->error.find("invalid credentials"), std::string::npos) << refused->error;
    }

    auto client = MakeClient(Access("wrong"));
    EXPECT_TRUE(client.sender->AddRequest(Insert("a", 1)));
    EXPECT_TRUE(client.sender->AddRequest(Insert("b", 1)));
    // Several failed tries, with a growing pause between them.
    ASSERT_TRUE(Pump([&] { return client.sender->retryPause() >= 4.0; }, 10.0, 0.1f));
    // The pause has grown to at least 4 seconds by now but must stay within its upper limit.
    EXPECT_LE(client.sender->retryPause(), SecureSender::lastRetryPause);
    EXPECT_EQ(client.sender->requests, (std::vector<Request>{Insert("a", 1), Insert("b", 1)}));
    // The file must match the memory after failed tries too, or a restart at this point would lose
    // requests.
    EXPECT_EQ(Outbox(), client.sender->requests);
    EXPECT_TRUE(StoredIds().empty());
}

TEST_F(SenderEndToEnd, ServerDownKeepsTheQueueAndItGoesOutInOrderOnceBack) {
    auto client = MakeClient(Access());
    EXPECT_TRUE(client.sender->AddRequest(Insert("first", 1)));
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }));
    // The client's URL contains this port, so the restarted server has to listen on the same one
    // to be found.
    const int wasPort = port;
    StopServer();

    for (const char* id : {"q1", "q2", "q3"}) EXPECT_TRUE(client.sender->AddRequest(Insert(id, 1)));
    // Failures only: nothing leaves the queue, whose order holds.
    ASSERT_TRUE(Pump([&] { return client.sender->retryPause() >= 2.0; }, 10.0, 0.05f));
    // Checked while the server is down: failed connections must neither drop nor reorder anything.
    EXPECT_EQ(client.sender->requests, (std::vector<Request>{Insert("q1", 1), Insert("q2", 1), Insert("q3", 1)}));
    EXPECT_EQ(Outbox(), client.sender->requests);

    StartServer(wasPort);
    ASSERT_EQ(port, wasPort);
    // The retry pause is still running when the server returns; larger frames let it pass quickly
    // in real time.
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }, 20.0, 0.1f));
    // "first" was stored before the stop and is still there, because the restart opens the same
    // database file.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"first", "q1", "q2", "q3"}));
}

TEST_F(SenderEndToEnd, ASlowAnswerIsAbandonedAtTheTimeoutAndSentAgain) {
    auto client = MakeClient(Access(password, "/slow"));
    // The window of 5.0 to 5.5 seconds checked below rests on this default.
    ASSERT_FLOAT_EQ(client.manager->connectionTimeout, 5.0f);
    EXPECT_TRUE(client.sender->AddRequest(Insert("slow", 1)));
    // Game time runs ahead of the server's real-time delay: the batch times out.
    const double started = engine::Time::time;
    // 50 frames of 0.1 s reach the timeout after a small part of the 1.5 real seconds for which
    // the first call sleeps.
    ASSERT_TRUE(Pump([&] { return client.sender->retryPause() > 0.0; }, 10.0, 0.1f));
    EXPECT_GE(engine::Time::time - started, 5.0);
    EXPECT_LT(engine::Time::time - started, 5.5);
    // A timeout says nothing about whether the insert ran, so the request has to stay queued.
    EXPECT_EQ(client.sender->requests.size(), 1u);
    // The retry reaches the service (the first call is still asleep or done).
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }, 15.0, 0.05f));
    EXPECT_GE(slowCalls.load(), 2);
    // Both calls end up inserting the same id, and the primary key lets just one through.
    // Whichever comes second gets 23000, which the sender takes as done, so resending does no
    // harm.
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"slow"});
}

TEST_F(SenderEndToEnd, RestartSendsTheSameQueuedRequestsOldestFirst) {
    {
        // The block keeps these component pointers from being used after the scene that owns them
        // is reset.
        auto offline = MakeClient(Access());
        engine::Network::overrideReachable = false;
        for (const char* id : {"r1", "r2", "r3"}) EXPECT_TRUE(offline.sender->AddRequest(Insert(id, 1)));
        // One frame gives the sender a chance to act; being offline, it must keep all three.
        engine::Loop::Step(0.02f);
        EXPECT_EQ(offline.sender->requests.size(), 3u);
    }
    // The app ends and starts again, online.
    engine::Loop::Shutdown();
    engine::SceneManager::Reset();
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    engine::Network::overrideReachable = true;
    // Nothing is added to this sender, so whatever it sends can only come from the file the first
    // one left behind.
    auto client = MakeClient(Access());
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }));
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"r1", "r2", "r3"}));
}

// A database-layer failure sends the request to the back of the queue; an
// answer that is no Responses record counts as no answer at once (no wait for
// the timeout) and the request keeps its place.
TEST_F(SenderEndToEnd, LayerFailuresGoToTheBackAndUnreadableAnswersAreRetried) {
    auto client = MakeClient(Access(password, "/flaky"));
    // Set before the first AddRequest, so that it is A's call that meets the failure.
    pdoAnswers = 1;
    EXPECT_TRUE(client.sender->AddRequest(Insert("A", 1)));   // answered with a pdoException
    EXPECT_TRUE(client.sender->AddRequest(Insert("B", 1)));
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }, 15.0, 0.1f));
    // A failed and went behind B, so the queue became B, A, and the rows were stored in that
    // order.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"B", "A"}));

    // The counter has dropped below zero through earlier calls; setting it to 1 makes exactly the
    // next call return garbage.
    garbageAnswers = 1;
    const double started = engine::Time::time;
    EXPECT_TRUE(client.sender->AddRequest(Insert("C", 1)));
    EXPECT_TRUE(client.sender->AddRequest(Insert("D", 1)));
    ASSERT_TRUE(Pump([&] { return client.sender->retryPause() > 0.0; }, 10.0, 0.1f));
    EXPECT_LT(engine::Time::time - started, 2.0);   // well before the 5 s timeout
    // C is still in front, unlike A before: an unreadable answer says nothing about the request
    // itself, so it does not lose its turn.
    EXPECT_EQ(client.sender->requests.front(), Insert("C", 1));
    ASSERT_TRUE(Pump([&] { return client.sender->allSended() && !client.sender->sending; }, 15.0, 0.1f));
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"B", "A", "C", "D"}));
}
