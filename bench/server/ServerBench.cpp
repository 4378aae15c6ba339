// Requests per second of the research server on loopback with the SQLite
// store: new lines, lines sent again (the game's usual second send), and
// verify questions, each over one keep-alive connection as the game's
// client does; and distinct function-2 posts from 16 and 256 concurrent
// keep-alive connections on SQLite and PostgreSQL at full durability (group
// commit), with the latency percentiles as counters (microseconds).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/server/store/PostgresInstance.h"
#include "app/server/GroupCommitter.h"
#include "app/server/PostgresResearchStore.h"

#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Log.h"

namespace {

// Sent as IdSetting in each request body and also handed to the protocol that Running builds. Both
// sides read it from here, so they cannot drift apart.
constexpr const char* token = "0123456789abcdef0123456789abcdef:89abcdef";
constexpr int requests = 2000;

// Nothing is escaped here: data goes into the form body as it stands, so the caller must pass text
// that is already URL-encoded, as Line does.
std::string Body(const char* function, const std::string& data) {
    return std::string("FunctionName=") + function + "&Data=" + data + "&IdSetting=" + token;
}

// A realistic CRASH line, URL-encoded, numbered so that each one is new.
std::string Line(long n) {
    // Only the number at the end varies. Line(7) ends in "n%3A7", which decodes to "n:7", so two
    // lines are equal exactly when their numbers are.
    return "u-42%3B%5B05%2F03%2F2026%5D%5B09%3A07%3A41%5D%5B07%5D%3BsessionId%3Ae56db99fa1a5b24bdd073429d41b1b42"
           "%2Ctype%3ACRASH%2Clevel%3ASCN_B%2CbackAlpha%3A0.25%2CfeetAlpha%3A1%2Cn%3A" +
           std::to_string(n);
}

// The whole server stack for one benchmark run. Each layer is built on the one before it: store,
// committer, protocol, server. A null server after construction means that the backend could not
// be had, and why then tells the reason.
struct Running {
    std::filesystem::path dir;
    PostgresInstance postgres;
    std::unique_ptr<ResearchStore> store;
    std::unique_ptr<GroupCommitter> committer;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;
    std::string why; // set when the backend is not available

    // stored: lines already in the store before the server starts (a
    // study some weeks in), so that its indexes no longer fit in a few pages.
    explicit Running(bool usePostgres = false, long stored = 0) {
        // mkdtemp replaces the X's inside the string it is given, so it needs a writable buffer,
        // and pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        GroupCommitter::Options batching;
        if (usePostgres) {
            const std::string connection = postgres.Start(why);
            // Leaving here keeps server null, which is the sign ConcurrentDistinctPosts looks for
            // before it uses anything else.
            if (connection.empty()) return;
            auto s = std::make_unique<PostgresResearchStore>();
            if (!s->Open(connection, false, 4)) {
                why = "cannot open the PostgreSQL store";
                return;
            }
            store = std::move(s);
            // Only the PostgreSQL store asks for a number of committers; the SQLite run keeps the
            // defaults of GroupCommitter::Options.
            batching.committers = 4;
        } else {
            auto s = std::make_unique<SqliteResearchStore>();
            s->Open(dir / SqliteResearchStore::fileName);
            store = std::move(s);
        }
        // The inner loop advances n, so this one has no step of its own: 200000 lines make 40
        // batches of 5000, and 0 makes none. The lines go straight to the store before the
        // committer exists, so they do not enter its batch count. Their text never equals that of
        // Line, so no posted line repeats one of them.
        for (long n = 0; n < stored;) {
            std::vector<ResearchStore::Operation> batch;
            for (; n < stored && batch.size() < 5000; ++n)
                batch.push_back({ResearchStore::Operation::Kind::Line, "stored before " + std::to_string(n), ""});
            store->ApplyBatch(batch);
        }
        committer = std::make_unique<GroupCommitter>(*store, batching);
        protocol = std::make_unique<ResearchProtocol>(*committer, token, "499930;qdvbajzjimx", 65536);
        server = std::make_unique<ResearchServer>(*protocol, 8);
        // Port 0 lets the system choose a free port, so the clients must ask Port() for the real
        // one.
        server->Start("127.0.0.1", 0);
    }
    // Takes the stack down in the reverse order of its construction, so that no layer outlives the
    // one it was built on. The database is stopped after its store is gone, and the folder is
    // deleted last. The error_code form of remove_all reports a failure without throwing, which a
    // destructor must not do. After an early return in the constructor the null pointers make
    // these resets do nothing.
    ~Running() {
        server.reset();
        protocol.reset();
        committer.reset();
        store.reset();
        postgres.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// One client sends one request at a time, so an iteration is a full round trip. Server start and
// the first 16 posts happen before the loop and are not timed.
void Run(benchmark::State& state, const char* function, bool distinct) {
    engine::Log::minimumLevel = engine::Log::Level::Warning; // one line per request would measure the terminal
    Running running;
    httplib::Client client("127.0.0.1", running.server->Port());
    client.set_keep_alive(true);
    // Without this, Nagle's algorithm can hold back a small write until an earlier one is
    // acknowledged, and that wait would be measured instead of the server.
    client.set_tcp_nodelay(true);
    // Lines the repeat and verify runs find already stored.
    for (long n = 0; n < 16; ++n) client.Post(ResearchServer::scriptPath, Body("2", Line(n)), "application/x-www-form-urlencoded");
    long n = 16;
    for (auto _ : state) {
        // Starting from 16, a distinct run goes on with 16, 17, 18, which are not yet stored.
        // Otherwise the remainder gives 0, 1, up to 15 and then 0 again, all of them stored during
        // setup.
        const long which = distinct ? n++ : (n++ % 16);
        const auto r = client.Post(ResearchServer::scriptPath, Body(function, Line(which)), "application/x-www-form-urlencoded");
        // The result is empty when the request got no answer at all, so that test must come before
        // the status is read.
        if (!r || r->status != 200) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void NewLines(benchmark::State& state) { Run(state, "2", true); }
void RepeatedLines(benchmark::State& state) { Run(state, "2", false); }
void VerifyQuestions(benchmark::State& state) { Run(state, "3", false); }

// Distinct lines from state.range(0) keep-alive connections at once, into a
// store that holds state.range(1) lines already; each iteration is one round
// of `perConnection` posts on every connection.
void ConcurrentDistinctPosts(benchmark::State& state, bool usePostgres) {
    engine::Log::minimumLevel = engine::Log::Level::Warning;
    // Filling the store with state.range(1) lines happens here, outside the timed loop.
    Running running(usePostgres, state.range(1));
    if (!running.server) {
        state.SkipWithError(running.why.c_str());
        return;
    }
    const int connections = static_cast<int>(state.range(0));
    // Keeps a round at 4096 posts for both registered sizes: 16 connections send 256 each, 256
    // connections send 16 each. The floor of 4 would matter only above 1024 connections.
    const int perConnection = std::max(4, 4096 / connections);
    // The clients outlive the rounds, so later rounds can reuse connections that are already open
    // instead of timing new ones.
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int c = 0; c < connections; ++c) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", running.server->Port()));
        clients.back()->set_keep_alive(true);
        clients.back()->set_tcp_nodelay(true);
    }
    // Shared by all threads and carried over from round to round, so no line number is posted
    // twice.
    std::atomic<long> next = 0;
    std::atomic<int> failures = 0;
    std::vector<double> latencies; // microseconds
    std::mutex latencyLock;
    long posts = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int c = 0; c < connections; ++c)
            threads.emplace_back([&, c] {
                // Each thread gathers its own figures and merges them once at the end. Taking the
                // lock after every post would make the threads wait for each other and distort the
                // load.
                std::vector<double> mine;
                mine.reserve(static_cast<std::size_t>(perConnection));
                for (int i = 0; i < perConnection; ++i) {
                    const auto t0 = std::chrono::steady_clock::now();
                    const auto r = clients[static_cast<std::size_t>(c)]->Post(
                        ResearchServer::scriptPath, Body("2", Line(next++)), "application/x-www-form-urlencoded");
                    const auto t1 = std::chrono::steady_clock::now();
                    if (!r || r->status != 200) ++failures;
                    mine.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                }
                std::lock_guard lock(latencyLock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        // The threads use locals of this function by reference, so they must end before the round
        // does. After the last join, latencies and failures can be read without the lock.
        for (auto& t : threads) t.join();
        posts += static_cast<long>(connections) * perConnection;
    }
    if (failures > 0) state.SkipWithError("requests failed");
    // percentile picks by position and max_us takes the last element, so both depend on this
    // order.
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        // Five rounds of 4096 posts give 20480 samples: p = 0.99 picks index 20275 and p = 0.999
        // index 20459. The min keeps the index in range even for p = 1.
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * latencies.size()))];
    };
    // kIsRate makes the library divide the count by the elapsed time, which is wall time here
    // because of UseRealTime.
    state.counters["posts_per_s"] = benchmark::Counter(static_cast<double>(posts), benchmark::Counter::kIsRate);
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["p999_us"] = percentile(0.999);
    state.counters["max_us"] = latencies.empty() ? 0.0 : latencies.back();
    // The average number of posts that shared one batch of the committer; 4096 posts in 512
    // batches would give 8. The lower bound of 1 avoids a division by zero.
    state.counters["posts_per_commit"] =
        static_cast<double>(posts) / static_cast<double>(std::max<long>(1, running.committer->Batches()));
}

void SqliteConcurrentPosts(benchmark::State& state) { ConcurrentDistinctPosts(state, false); }
void PostgresConcurrentPosts(benchmark::State& state) { ConcurrentDistinctPosts(state, true); }

// Wall time is the measure because the posting threads do the work while the benchmark's own
// thread mostly waits in join, so its CPU time would say little.
BENCHMARK(SqliteConcurrentPosts)
    ->Args({16, 0})->Args({256, 0})->Args({16, 200000})->Args({256, 200000})
    ->ArgNames({"connections", "stored"})->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PostgresConcurrentPosts)
    ->Args({16, 0})->Args({256, 0})->Args({16, 200000})->Args({256, 200000})
    ->ArgNames({"connections", "stored"})->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(NewLines)->Iterations(requests)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RepeatedLines)->Iterations(requests)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(VerifyQuestions)->Iterations(requests)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
