// Web requests against a cpp-httplib server on 127.0.0.1 in this process:
// form posts, gets and raw posts, and how failures are reported.
#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebService.h"

using namespace engine;

namespace {

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0, so the system picks a free one and getsockname reads back which. Closing
    // the socket leaves that number with no listener, and connections to it are refused.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Runs a real HTTP server on its own thread next to the WebService under test, which the test
// thread polls. Handlers run on the server's threads, so the fields they share with the test are
// read and written under the mutex.
struct WebRequestTest : ::testing::Test {
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::unique_ptr<WebService> web;

    // What the server saw, and the gate that holds the slow route.
    std::mutex mutex;
    std::condition_variable gate;
    // Opens the gate for the slow route. TearDown sets it; no test does.
    bool released = false;
    bool slowAnswered = false;
    // Counts calls to /form and /raw only. A test that expects 0 shows that no post reached either
    // of them.
    int hits = 0;
    std::string formBody, formType;
    std::vector<std::pair<std::string, std::string>> formParams;

    void SetUp() override {
        server.set_tcp_nodelay(true);
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++hits;
            formBody = req.body;
            formType = req.get_header_value("Content-Type");
            formParams.clear();
            std::istringstream in(req.body);
            // The body is split by hand because the order of the fields is part of what is tested,
            // and a map sorted by name would lose it.
            for (std::string pair; std::getline(in, pair, '&');) {
                const auto eq = pair.find('=');
                // The true flag also reads a bare + as a space, so a plus sign in a value comes
                // back intact only if the client sent it as %2B.
                formParams.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                        httplib::detail::decode_url(pair.substr(eq + 1), true));
            }
            res.set_content("stored", "text/plain");
        });
        server.Post("/raw", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++hits;
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("key=" + req.get_header_value("X-Key"), "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Waiting gives up the mutex, so the test and the other handlers can still take it.
            // The condition covers a release that came before the wait as well as spurious
            // wake-ups, and the 30 s limit ends the wait if no release comes.
            gate.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
            slowAnswered = true;
            res.set_content("late", "text/plain");
        });
        // One handler serves both methods and picks the target by method, so a followed redirect
        // would show up at /form or at /echo.
        auto moved = [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.method == "POST" ? "/form" : "/echo");
        };
        server.Post("/moved", moved);
        server.Get("/moved", moved);
        // Binding happens before the thread starts, so the port is known and can take connections
        // by the time a test builds its first URL.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // stop() is a no-op on a server not yet marked running, which would
        // leave the listening thread behind.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        web = std::make_unique<WebService>();
    }

    // The order matters. The gate opens first because a handler still waiting in /slow would hold
    // up the stop and the join. The service goes next and ends its open requests. The thread has
    // to be joined before its std::thread is destroyed, or the program terminates.
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        gate.notify_all();
        web.reset();
        server.stop();
        serverThread.join();
        Loop::ClearServices();
        Loop::Shutdown();
        Settings::Clear();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Polls until the request is done; the bound only keeps a broken build
    // from hanging the test run.
    void Finish(const std::shared_ptr<WebRequest>& r) {
        // Up to 5000 polls with 2 ms pauses give a request at least 10 s. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        for (int i = 0; i < 5000 && !r->isDone; ++i) {
            web->Poll();
            if (!r->isDone) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(r->isDone);
    }
};

// Awaits one request in a sequence and keeps the answer. The url must be set before the loop first
// steps the component, because Start uses it straight away.
class Fetcher : public Component {
public:
    std::string url;
    std::shared_ptr<WebRequest> request;
    std::string answer;
    bool finished = false;

    Sequence Fetch() {
        // The request is stored before the wait so that the test can watch its state while the
        // sequence is suspended.
        request = WebRequest::Get(url, {{"X-Key", "abc"}});
        co_await request;
        answer = request->body;
        finished = true;
    }
    void Start() override { StartSequence(Fetch()); }
};

} // namespace

TEST_F(WebRequestTest, FormPostSendsTheFieldsInOrderAndReturnsTheBody) {
    // The values hold the characters that give a form trouble: separators, a plus sign, blanks and
    // text outside ASCII.
    const WebRequest::Fields fields = {
        {"FunctionName", "2"},
        {"Data", "START,2024-05-01 10:00:00,Abc+Def&x=y;Ünïcode"},
        {"IdSetting", "0123456789abcdef0123456789abcdef:deadbeef"},
    };
    auto r = WebRequest::PostForm(Url("/form"), fields);
    // Making the request does not wait for the server. It is completed by the polls in Finish.
    ASSERT_FALSE(r->isDone);
    Finish(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->error, "");
    EXPECT_TRUE(r->Succeeded());
    EXPECT_EQ(r->body, "stored");
    std::lock_guard lock(mutex);
    EXPECT_EQ(formParams, fields);
    // rfind from position 0 tests for a prefix, so a charset after the type is accepted.
    EXPECT_EQ(formType.rfind("application/x-www-form-urlencoded", 0), 0u) << formType;
    EXPECT_EQ(formBody, WebRequest::EncodeForm(fields));
}

TEST(WebRequestEncoding, FormFieldsArePercentEncodedInOrder) {
    struct Case {
        WebRequest::Fields fields;
        std::string encoded;
    };
    // Letters, digits and - _ . ~ stay as they are, and every other byte becomes % and two hex
    // digits. A space is %20 rather than +, and a two-byte UTF-8 character gives two groups. The
    // last case passes its length because a plain literal would end at the zero byte.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"a", "1"}}, "a=1"},
        {{{"b", "2"}, {"a", "1"}}, "b=2&a=1"},
        {{{"k", "A-z_0.9~"}}, "k=A-z_0.9~"},
        {{{"k", "a b+c&d=e,f;g"}}, "k=a%20b%2Bc%26d%3De%2Cf%3Bg"},
        {{{"k", "\xC3\xA9"}}, "k=%C3%A9"},
        {{{"k", ""}, {"", "v"}}, "k=&=v"},
        {{{"k", std::string("a\0b", 3)}}, "k=a%00b"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebRequest::EncodeForm(c.fields), c.encoded);
}

TEST_F(WebRequestTest, GetSendsHeadersAndRawPostSendsItsBody) {
    auto get = WebRequest::Get(Url("/echo"), {{"X-Key", "k1"}});
    // Both requests are open at once. The polls that finish the first may finish the second too,
    // in which case the second Finish returns without polling.
    auto post = WebRequest::Post(Url("/raw"), "{\"a\":1}", {{"Content-Type", "application/json"}});
    Finish(get);
    Finish(post);
    EXPECT_TRUE(get->Succeeded());
    EXPECT_EQ(get->body, "key=k1");
    EXPECT_TRUE(post->Succeeded());
    EXPECT_EQ(post->body, "application/json|{\"a\":1}");
}

TEST_F(WebRequestTest, SequenceAwaitingARequestResumesWhenItIsDone) {
    // As a service of the loop, the WebService is polled by Loop::Step, so this test never polls
    // it directly.
    Loop::AddService(web.get());
    SceneManager::SetActive(std::make_unique<Scene>("Net"));
    auto* f = SceneManager::Active().CreateRoot("Fetcher")->AddComponent<Fetcher>();
    f->url = Url("/echo");
    for (int i = 0; i < 5000 && !f->finished; ++i) {
        Loop::Step(1.0f / 60.0f);
        // A sequence never sees a request before it is done.
        if (f->request && !f->request->isDone) {
            EXPECT_FALSE(f->finished);
        }
        if (!f->finished) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(f->finished);
    EXPECT_EQ(f->answer, "key=abc");
}

TEST_F(WebRequestTest, NotFoundIsAFailureWithTheStatusInTheError) {
    auto r = WebRequest::Get(Url("/missing"));
    Finish(r);
    EXPECT_FALSE(r->Succeeded());
    EXPECT_EQ(r->status, 404);
    EXPECT_NE(r->error.find("404"), std::string::npos) << r->error;
    // The body of a failed reply is kept, so a caller can still read what the server had to say.
    EXPECT_EQ(r->body, "no such page");
}

TEST_F(WebRequestTest, RefusedConnectionIsAnError) {
    auto r = WebRequest::PostForm("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/form", {{"a", "1"}});
    Finish(r);
    EXPECT_FALSE(r->error.empty());
    // Status 0 means that no HTTP reply arrived, which sets a lost connection apart from a refusal
    // such as 404.
    EXPECT_EQ(r->status, 0);
}

TEST_F(WebRequestTest, ServerSlowerThanTheTimeoutEndsAsAnErrorBeforeItAnswers) {
    // The limit is set before the request is made. At 0.3 s it runs out long before the gate's 30
    // s, and TearDown clears the setting for later tests.
    Settings::Set("research", "timeout", "0.3");
    auto r = WebRequest::PostForm(Url("/slow"), {{"FunctionName", "1"}});
    Finish(r);
    EXPECT_FALSE(r->error.empty());
    EXPECT_EQ(r->status, 0);
    std::lock_guard lock(mutex);
    EXPECT_FALSE(slowAnswered);   // the server is still holding its answer
}

TEST_F(WebRequestTest, PostRedirectIsReportedAndGetRedirectIsFollowed) {
    auto post = WebRequest::PostForm(Url("/moved"), {{"Data", "x"}});
    auto get = WebRequest::Get(Url("/moved"), {{"X-Key", "k2"}});
    Finish(post);
    Finish(get);
    // Following would resend the line as a GET that a server may answer
    // with an empty 200, which would read as "stored".
    EXPECT_EQ(post->status, 302);
    EXPECT_FALSE(post->Succeeded());
    EXPECT_NE(post->error.find("302"), std::string::npos);
    EXPECT_TRUE(get->Succeeded());
    EXPECT_EQ(get->body, "key=k2");
    std::lock_guard lock(mutex);
    // The post stopped at the redirect and did not go on to /form. The get did go on, but /echo is
    // not counted.
    EXPECT_EQ(hits, 0);
}

TEST_F(WebRequestTest, RequestsThatCannotBeSentFailAtOnce) {
    struct Case {
        const char* label;
        std::function<std::shared_ptr<WebRequest>()> make;
    };
    // A line break inside a value would end the header and start another, and a colon ends a
    // header's name. Such requests are turned down before anything is sent.
    const std::vector<Case> cases = {
        {"header value with a line break",
         [&] { return WebRequest::Post(Url("/raw"), "x", {{"X-A", "1\r\nX-Injected: yes"}}); }},
        {"header name with a colon", [&] { return WebRequest::Get(Url("/echo"), {{"X:Y", "1"}}); }},
        {"empty header name", [&] { return WebRequest::Get(Url("/echo"), {{"", "1"}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = c.make();
        // Nothing has been polled yet, so the request must have failed while it was being made.
        EXPECT_TRUE(r->isDone);
        EXPECT_FALSE(r->error.empty());
    }
    // A request that failed at once never joins the open ones, so nothing is left to poll.
    EXPECT_EQ(web->InFlight(), 0u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(hits, 0);
}

TEST_F(WebRequestTest, OnlyHttpUrlsAreFetched) {
    auto r = WebRequest::Get("file:///etc/hostname");
    Finish(r);
    EXPECT_FALSE(r->error.empty());
    EXPECT_TRUE(r->body.empty());
}

TEST_F(WebRequestTest, WithoutAServiceARequestFailsAtOnce) {
    // Requests find the service by themselves. With none alive they have to fail at once, since
    // nothing would ever complete them.
    web.reset();
    auto r = WebRequest::PostForm(Url("/form"), {{"a", "1"}});
    EXPECT_TRUE(r->isDone);
    EXPECT_FALSE(r->error.empty());
}

TEST_F(WebRequestTest, StoppingTheServiceCancelsRequestsInFlight) {
    auto r = WebRequest::PostForm(Url("/slow"), {{"a", "1"}});
    // The server holds its answer back, so after one poll the request is certain to be still open.
    web->Poll();
    EXPECT_EQ(web->InFlight(), 1u);
    // Destroying the service completes its open requests with an error, so nobody waits for them
    // forever. The second reset in TearDown then finds an empty pointer and does nothing.
    web.reset();
    EXPECT_TRUE(r->isDone);
    EXPECT_FALSE(r->error.empty());
}
