// Round trips of form posts through WebService against a local cpp-httplib
// server: the cost a frame pays to run the research exchange.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <thread>

#include "engine/net/WebRequest.h"
#include "engine/net/WebService.h"

namespace {

struct LocalServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    LocalServer() {
        server.set_tcp_nodelay(true);
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body.size() > 10 ? "" : "short", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();   // stop() ignores a server not yet running
    }
    ~LocalServer() {
        server.stop();
        thread.join();
    }
};

void Drain(engine::WebService& web, const std::vector<std::shared_ptr<engine::WebRequest>>& requests) {
    for (;;) {
        web.Poll();
        bool all = true;
        for (const auto& r : requests) all = all && r->isDone;
        if (all) return;
        std::this_thread::yield();
    }
}

// Requests started together and polled as frames would poll them. Batches
// stay at 4: the test server listens with a backlog of 5, and more new
// connections at once wait a whole SYN retry (1 s) on the first batch.
void BM_FormPostRoundTrips(benchmark::State& state) {
    LocalServer local;
    engine::WebService web;
    const std::string url = "http://127.0.0.1:" + std::to_string(local.port) + "/form";
    const engine::WebRequest::Fields fields = {
        {"FunctionName", "2"}, {"Data", std::string(200, 'x')}, {"IdSetting", std::string(41, 'a')}};
    const auto batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        for (int i = 0; i < batch; ++i) requests.push_back(engine::WebRequest::PostForm(url, fields));
        Drain(web, requests);
        for (const auto& r : requests)
            if (!r->Succeeded()) state.SkipWithError(r->error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_FormPostRoundTrips)->Arg(1)->Arg(4)->UseRealTime();

// One poll with nothing in flight: what every frame pays when idle.
void BM_IdlePoll(benchmark::State& state) {
    engine::WebService web;
    for (auto _ : state) web.Poll();
}
BENCHMARK(BM_IdlePoll);

} // namespace
