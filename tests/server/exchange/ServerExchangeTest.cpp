/*
 * Checks the exchange between the game and the server: function 1 replaces a user's profile, 2
 * stores a line and 3 asks whether a line is stored. A test sends requests with the fixture's
 * helpers, compares status and body, and then reads the store, because a refusal counts only if
 * nothing was kept. A record that is taken gets 200 with an empty body, while function 3 answers 1
 * or 0. The later tests turn to restarts, logging, concurrent senders, paths and methods, and the
 * port.
 */
#include "ServerExchangeFixture.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <thread>

#include "app/server/Digest.h"
#include "engine/core/Log.h"

namespace {

// crashLine with its commas turned into semicolons, the form that function 3 compares with.
// crashLine is a compile-time constant, so it is ready when this is built before main.
const std::string verifyForm = Digest::VerifyForm(ServerExchange::crashLine);

TEST_F(ServerExchange, WrongOrMissingTokenIsRefusedAndNothingIsStored) {
    const std::string t = token;
    struct Case {
        const char* what;
        Fields fields;
    };
    // The near misses rule out a looser comparison: a prefix, a longer text and a change of case
    // must fail just as a wrong token does. The test text is accepted with no token at all, yet a
    // wrong one still gets it a 403.
    const std::vector<Case> cases = {
        {"wrong token", {{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", "not-the-token"}}},
        {"empty token", {{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", ""}}},
        {"no token", {{"FunctionName", "2"}, {"Data", crashLine}}},
        {"token prefix", {{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", t.substr(0, t.size() - 1)}}},
        {"token and more", {{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", t + "0"}}},
        {"token in upper case", {{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", "0123456789ABCDEF0123456789ABCDEF:89ABCDEF"}}},
        {"profile, wrong token", {{"FunctionName", "1"}, {"Data", "u-42;platform:MOBILE_AND"}, {"IdSetting", "x"}}},
        {"profile, no token", {{"FunctionName", "1"}, {"Data", "u-42;platform:MOBILE_AND"}}},
        {"test text, wrong token", {{"FunctionName", "1"}, {"Data", testText}, {"IdSetting", "x"}}},
        {"verify, wrong token", {{"FunctionName", "3"}, {"Data", verifyForm}, {"IdSetting", "x"}}},
    };
    for (const auto& c : cases) {
        const Answer a = Post(c.fields);
        EXPECT_EQ(a.status, 403) << c.what;
        EXPECT_NE(a.body, "1") << c.what;
    }
    // The token only in the URL's query does not count either.
    EXPECT_EQ(PostBody(EncodeForm({{"FunctionName", "2"}, {"Data", crashLine}}),
                       std::string(ResearchServer::scriptPath) + "?IdSetting=" + token)
                  .status,
              403);
    EXPECT_TRUE(StoredLines().empty());
    EXPECT_TRUE(StoredProfiles().empty());
}

TEST_F(ServerExchange, LineIsStoredOnceHoweverOftenItArrives) {
    // A repeat gets the same answer as the first sending, so a client that lost an answer can
    // simply send the line again.
    for (int i = 0; i < 3; ++i) {
        const Answer a = Call("2", crashLine);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, "") << "the game takes a line only on an empty body";
    }
    // Lines that differ only by ',' against ';' are different lines.
    const std::string semicolons = verifyForm;
    EXPECT_EQ(Call("2", semicolons).status, 200);
    EXPECT_EQ(StoredLines(), (std::vector<std::string>{crashLine, semicolons}));
}

TEST_F(ServerExchange, VerifyAnswersOneOnlyForTheSemicolonFormOfAStoredLine) {
    const std::string withSemicolon = "u-7;[01/01/2026][00:00:00][99];sessionId:ab,type:TIPS";
    ASSERT_EQ(Call("2", crashLine).status, 200);
    ASSERT_EQ(Call("2", withSemicolon).status, 200);
    struct Case {
        std::string data;
        const char* expected;
    };
    // The answer rests on the whole text: one character less or one ';' more turns 1 into 0. The
    // status is 200 either way, so only the body tells the two apart.
    const std::vector<Case> cases = {
        {verifyForm, "1"},
        {crashLine, "0"},                                  // the line with its commas is not the verify form
        {Digest::VerifyForm(withSemicolon), "1"},          // no comma: both forms are the same
        {verifyForm.substr(0, verifyForm.size() - 1), "0"}, // a prefix of a stored line
        {verifyForm + ";", "0"},
        {"u-99;never sent", "0"},
    };
    for (const auto& c : cases) {
        const Answer a = Call("3", c.data);
        EXPECT_EQ(a.status, 200) << c.data;
        EXPECT_EQ(a.body, c.expected) << c.data;
    }
    EXPECT_EQ(StoredLines().size(), 2u) << "asking stores nothing";
}

TEST_F(ServerExchange, ProfileRecordReplacesTheOneOfItsUser) {
    const std::string first = "u-42;platform:MOBILE_AND,gender:1,age:30,flight:2,levelSolved:0,dpi:96";
    const std::string second = "u-42;platform:MOBILE_AND,gender:1,age:30,flight:2,levelSolved:2,dpi:96";
    const std::string other = "u-43;platform:MOBILE_AND,gender:2,age:-1,flight:0,levelSolved:0";
    // The other user's record goes between the two of u-42, which shows that a record is replaced
    // by its user, the text before the first ';', and not by its place in the sequence.
    for (const auto& record : {first, other, second}) {
        const Answer a = Call("1", record);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, "");
    }
    EXPECT_EQ(StoredProfiles(), (std::map<std::string, std::string>{{"u-42", second}, {"u-43", other}}));
    EXPECT_TRUE(StoredLines().empty());
}

TEST_F(ServerExchange, BadRequestsGet400AndStoreNothing) {
    const std::string t = token;
    struct Case {
        const char* what;
        std::string body;
    };
    // Each row spoils one thing in a request that would otherwise be taken. The token is right
    // throughout, so 400 and not 403 is expected. In the broken escape the % is followed by 2 and
    // then by &, which is no hex digit.
    const std::vector<Case> cases = {
        {"no FunctionName", EncodeForm({{"Data", crashLine}, {"IdSetting", t}})},
        {"no Data", EncodeForm({{"FunctionName", "2"}, {"IdSetting", t}})},
        {"empty Data", EncodeForm({{"FunctionName", "2"}, {"Data", ""}, {"IdSetting", t}})},
        {"unknown function", EncodeForm({{"FunctionName", "4"}, {"Data", crashLine}, {"IdSetting", t}})},
        {"empty function", EncodeForm({{"FunctionName", ""}, {"Data", crashLine}, {"IdSetting", t}})},
        {"function with a blank", EncodeForm({{"FunctionName", "2 "}, {"Data", crashLine}, {"IdSetting", t}})},
        {"profile without a user", EncodeForm({{"FunctionName", "1"}, {"Data", ";platform:MOBILE_AND"}, {"IdSetting", t}})},
        {"profile without ';'", EncodeForm({{"FunctionName", "1"}, {"Data", "u-42"}, {"IdSetting", t}})},
        {"broken escape", "FunctionName=2&Data=abc%2&IdSetting=" + t},
        {"Data given twice", EncodeForm({{"FunctionName", "2"}, {"Data", crashLine}, {"Data", "other"}, {"IdSetting", t}})},
        {"one byte over the limit",
         EncodeForm({{"FunctionName", "2"}, {"IdSetting", t}, {"Data", ""}}) + std::string(maxBody + 1 - EncodeForm({{"FunctionName", "2"}, {"IdSetting", t}, {"Data", ""}}).size(), 'a')},
        {"far over the limit", EncodeForm({{"FunctionName", "2"}, {"Data", std::string(maxBody * 8, 'a')}, {"IdSetting", t}})},
    };
    // The row one byte over the limit pads a head of 74 bytes with 4023 a's to 4097. An 'a' needs
    // no escape, so each one adds a single byte.
    for (const auto& c : cases) EXPECT_EQ(PostBody(c.body).status, 400) << c.what;
    EXPECT_TRUE(StoredLines().empty());
    EXPECT_TRUE(StoredProfiles().empty());

    // A body of exactly the limit is taken.
    const std::string head = EncodeForm({{"FunctionName", "2"}, {"IdSetting", t}, {"Data", ""}});
    // The head ends in "Data=", so the padding becomes the value of Data: 74 + 4022 = 4096 bytes,
    // and the stored line is the 4022 a's.
    const std::string full = head + std::string(maxBody - head.size(), 'a');
    ASSERT_EQ(full.size(), maxBody);
    EXPECT_EQ(PostBody(full).status, 200);
    EXPECT_EQ(StoredLines(), std::vector<std::string>{std::string(maxBody - head.size(), 'a')});
}

// The probe is the exception to the token rule, so its edges are pinned here: function and text
// must both match, and it stores nothing with or without the token.
TEST_F(ServerExchange, StartupTestRequestIsAcceptedAndNotStored) {
    // The game's probe: function 1, the fixed text, no token.
    const Answer probe = Post({{"FunctionName", "1"}, {"Data", testText}});
    EXPECT_EQ(probe.status, 200);
    EXPECT_EQ(probe.body, "");
    // With the token the fixed text is still not a profile record.
    EXPECT_EQ(Call("1", testText).status, 200);
    EXPECT_TRUE(StoredProfiles().empty());
    EXPECT_TRUE(StoredLines().empty());
    // Only that exact request passes without a token.
    EXPECT_EQ(Post({{"FunctionName", "2"}, {"Data", testText}}).status, 403);
    EXPECT_EQ(Post({{"FunctionName", "1"}, {"Data", std::string(testText) + "x"}}).status, 403);
}

TEST_F(ServerExchange, StoredDataOutlivesARestart) {
    const std::string record = "u-42;platform:MOBILE_AND,levelSolved:1";
    ASSERT_EQ(Call("2", crashLine).status, 200);
    ASSERT_EQ(Call("1", record).status, 200);
    // Stopping destroys the store and starting opens the same file in dir, so what is read below
    // comes from disk and not from memory.
    StopServer();
    StartServer();
    EXPECT_EQ(Call("3", verifyForm).body, "1");
    EXPECT_EQ(Call("2", crashLine).status, 200);
    EXPECT_EQ(StoredLines(), std::vector<std::string>{crashLine}) << "still idempotent after the restart";
    EXPECT_EQ(StoredProfiles(), (std::map<std::string, std::string>{{"u-42", record}}));
}

TEST_F(ServerExchange, RequestLogHasOneLinePerRequestWithoutDataOrToken) {
    std::vector<std::string> logged;
    std::mutex m;
    // The sink is called on server threads, hence the lock. It refers to locals of this test, so
    // it has to be taken out before they go, and nothing in between may leave the test early.
    engine::Log::SetSink([&](engine::Log::Level, std::string_view line) {
        std::lock_guard lock(m);
        logged.emplace_back(line);
    });
    Call("2", crashLine);
    Call("3", verifyForm);
    Post({{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", "wrong-secret-value"}});
    // A valid token with an unknown function gives 400. The log must show "-" in place of the
    // name, since that text comes from the client.
    Post({{"FunctionName", "secret-function-text"}, {"Data", crashLine}, {"IdSetting", token}});
    StopServer(); // every request has been logged once the server has stopped
    engine::Log::SetSink({});

    // "research server: 2026-03-05T09:07:41.123Z 127.0.0.1 POST function 2 -> 200"
    const std::regex shape(R"(research server: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.1 (.*))");
    std::vector<std::string> requests;
    for (const auto& line : logged) {
        // Request lines are told by their arrow. Other log lines need not fit the shape, but the
        // last loop searches them for secrets as well.
        if (line.find(" -> ") == std::string::npos) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        requests.push_back(m[1]);
    }
    // A request's line is written when its connection finishes, which may
    // come after the next request's on a loaded machine: compare as a set.
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "POST function - -> 400",
                            "POST function 2 -> 200",
                            "POST function 2 -> 403",
                            "POST function 3 -> 200",
                        }));
    for (const auto& line : logged) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong-secret-value"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-function-text"), std::string::npos) << line;
        EXPECT_EQ(line.find("u-42"), std::string::npos) << line;
    }
}

TEST_F(ServerExchange, ConcurrentSendsOfTheSameLinesStoreEachOnce) {
    constexpr int senders = 6;
    // 6 senders with 40 lines each make 240 posts, of which 40 lines may remain.
    constexpr int linesEach = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&] {
            research_testing::LoopbackClient client(server->Port());
            // Every sender sends the same lines, as the immediate send and the
            // backlog of the game do.
            for (int i = 0; i < linesEach; ++i) {
                const std::string body = EncodeForm({{"FunctionName", "2"}, {"Data", "line " + std::to_string(i)}, {"IdSetting", token}});
                const auto r = client.PostForm(ResearchServer::scriptPath, body);
                if (!r || r->status != 200 || !r->body.empty()) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    auto lines = StoredLines();
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected;
    for (int i = 0; i < linesEach; ++i) expected.push_back("line " + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(ServerExchange, OnlyPostsToTheScriptPathAreServed) {
    const std::string body = EncodeForm({{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", token}});
    EXPECT_EQ(PostBody(body, "/altuvoFb_EN/other.php").status, 404);
    research_testing::LoopbackClient client(server->Port());
    // The same fields in the query of a GET, valid token included, must not be stored. The check
    // accepts any error status.
    const auto get = client.Get(std::string(ResearchServer::scriptPath) + "?" + body);
    ASSERT_TRUE(get);
    EXPECT_GE(get->status, 400);
    EXPECT_TRUE(StoredLines().empty());
}

TEST_F(ServerExchange, EmptyConfiguredTokenLetsNothingIn) {
    // Built straight on the store and asked through Handle, without HTTP, because the fixture's
    // server runs with its own token. The start-up probe needs no token and so still gets 200.
    const ResearchProtocol open(*store, "", testText, maxBody);
    EXPECT_EQ(open.Handle(EncodeForm({{"FunctionName", "2"}, {"Data", crashLine}, {"IdSetting", ""}})).status, 403);
    EXPECT_EQ(open.Handle(EncodeForm({{"FunctionName", "2"}, {"Data", crashLine}})).status, 403);
    EXPECT_EQ(open.Handle(EncodeForm({{"FunctionName", "1"}, {"Data", testText}})).status, 200);
    EXPECT_TRUE(StoredLines().empty());
}

TEST_F(ServerExchange, ASecondServerCannotTakeTheSamePort) {
    // Shares the first server's protocol but needs a listening socket of its own. Start must
    // report the taken port: two listeners on one port would split the incoming connections
    // between them.
    ResearchServer second(*protocol, 1);
    EXPECT_FALSE(second.Start("127.0.0.1", server->Port()));
    EXPECT_EQ(Call("2", crashLine).status, 200) << "the first server goes on serving";
}

} // namespace
