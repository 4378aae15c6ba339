// The storage toolkit's outbox: a SecureSender queue of 1,000 requests
// drained against the real database service on loopback (requests per
// second, one request per POST as the sender sends them), and the cost of one
// outbox save (encrypted, compact JSON, written atomically with fsync) at 10
// and at 1,000 queued requests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <thread>

#include "app/server/DatabaseService.h"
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

using namespace ostrane::toolbox::network;

namespace {

// Gives each run a folder of its own, so no database or outbox from an earlier run is found.
// mkdtemp writes the chosen name into pattern, which is why pattern is returned. Without a folder
// nothing can be measured, hence the abort.
std::filesystem::path FreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-bench-storage-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Settings are shared by the process, so they are cleared first; both benchmarks then start from
// the same values, whichever runs first.
void UseSettings() {
    engine::Settings::Clear();
    engine::Settings::Set("toolbox", "password", "Bench-password-of-44-printable-ASCII-chars!1");
    engine::Settings::Set("toolbox", "salt", "000102030405060708090a0b0c0d0e0f");
    engine::Settings::Set("toolbox", "mask_alphabet",
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !#$%&()*+,-./:;<=>?@_");
    engine::Log::minimumLevel = engine::Log::Level::Warning;
}

// The id is the table's primary key, so each n may be sent only once to the same database.
// Insert(1234) gives id "r1234" and 34 points.
Request Insert(long long n) {
    return {"insert", "scores",
            "{\"id\":\"r" + std::to_string(n) + "\",\"points\":" + std::to_string(n % 100) + ",\"player\":\"bench\"}", ""};
}

// Client and server share this process. The client advances only when this thread calls
// Loop::Step, so the drain is a loop of steps that runs until the queue is empty.
void BM_DrainQueueAgainstLoopbackService(benchmark::State& state) {
    UseSettings();
    const auto dir = FreshFolder();
    {
        // The inner block closes the stream, so the schema is fully written before the database is
        // opened with it.
        std::ofstream schema(dir / "schema.sql");
        schema << "CREATE TABLE IF NOT EXISTS scores(id TEXT PRIMARY KEY, points INTEGER, player TEXT);\n";
    }
    SqliteResearchStore store;
    store.Open(dir / SqliteResearchStore::fileName);
    // The server cannot be built without a protocol, even though the requests measured here go to
    // the database route.
    ResearchProtocol protocol(store, "bench-token", "499930;qdvbajzjimx", 65536);
    // A throwaway credential of this run's own loopback server.
    const std::string benchSecret = "run-" + std::to_string(::getpid());
    DatabaseService::Config config;
    config.user = "bench";
    config.password = benchSecret;
    config.tables = {"scores"};
    config.file = dir / DatabaseService::fileName;
    config.schema = dir / "schema.sql";
    DatabaseService database(config);
    std::string error;
    if (!database.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ResearchServer server(protocol, 4);
    server.AddRoute(database.Route());
    if (!server.Start("127.0.0.1", 0)) {
        state.SkipWithError("server did not start");
        return;
    }
    // The client's data gets a subfolder, apart from the server's database files in dir.
    engine::Platform::SetDataDir(dir / "client");
    engine::Platform::isEditor = false;
    // Fixes the answer to the reachability question, so the result does not depend on the network
    // of the machine.
    engine::Network::overrideReachable = true;
    engine::WebService web;
    // The loop is given a pointer to this local object, so ClearServices must run before the
    // function returns.
    engine::Loop::AddService(&web);
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    engine::Node* node = engine::SceneManager::Active().CreateRoot("Database");
    auto* manager = node->AddComponent<DbConnectionManager>();
    manager->accessData = AccessData::FromPlain("http://127.0.0.1:" + std::to_string(server.Port()) + "/db", "bench",
                                                benchSecret, true);
    auto* sender = node->AddComponent<SecureSender>();
    sender->continueSend = false;
    sender->sendOnAddRequest = false;

    const int count = static_cast<int>(state.range(0));
    // Goes on counting across iterations: the second round of 1000 uses ids r1000 to r1999, since
    // repeating the first round's ids would violate the primary key.
    long long next = 0;
    bool failed = false;
    for (auto _ : state) {
        // After a failure the remaining iterations pass without work, and the error is reported
        // once after the loop.
        if (failed) continue;
        state.PauseTiming();
        // Pushed straight into the queue, untimed. AddRequest would save the whole outbox at each
        // call, which is the cost BM_OutboxSave measures.
        for (int i = 0; i < count; ++i) sender->requests.push_back(Insert(next++));
        state.ResumeTiming();
        sender->SendData();
        // Frames at the pace of real time, so the game clock's timeout means
        // what it means in the game.
        auto last = std::chrono::steady_clock::now();
        // An empty queue alone is not enough: the loop also waits until no send is still under
        // way.
        while (!sender->allSended() || sender->sending) {
            // Leaves the CPU to the server threads between steps. An answer is noticed only at the
            // next step, so this pause is part of the time per request.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            const auto now = std::chrono::steady_clock::now();
            engine::Loop::Step(std::chrono::duration<float>(now - last).count());
            last = now;
            // A pause above zero means that a send failed and the sender is waiting to try again.
            // Going on would measure that wait instead of the throughput.
            if (sender->retryPause() > 0.0) {
                failed = true;
                break;
            }
        }
    }
    if (failed) state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations() * count);
    // The scene and the services are dismantled while web, server and database still exist. The
    // folder goes last, once the server has stopped.
    engine::Loop::Shutdown();
    engine::SceneManager::Reset();
    engine::Loop::ClearServices();
    server.Stop();
    engine::Network::overrideReachable.reset();
    engine::Platform::SetDataDir({});
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrainQueueAgainstLoopbackService)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One save as AddRequest makes it: the whole queue, encrypted, fsync'd and
// renamed into place.
void BM_OutboxSave(benchmark::State& state) {
    UseSettings();
    const auto dir = FreshFolder();
    engine::Platform::SetDataDir(dir);
    engine::Platform::isEditor = false;
    // With the network reported as unreachable, AddRequest has only the save to do and no send
    // mixes into the figure.
    engine::Network::overrideReachable = false;
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    engine::Node* node = engine::SceneManager::Active().CreateRoot("Database");
    node->AddComponent<DbConnectionManager>();
    auto* sender = node->AddComponent<SecureSender>();
    // Fills the queue one short of the wanted size, because the timed AddRequest adds the last
    // one: for 10 requests, 9 are put in here.
    for (long long i = 0; i + 1 < state.range(0); ++i) sender->requests.push_back(Insert(i));
    for (auto _ : state) {
        if (!sender->AddRequest(Insert(-1))) state.SkipWithError("save failed");
        state.PauseTiming();
        // Brings the queue back to its earlier length, untimed, so every save writes the same
        // number of requests. It relies on AddRequest appending at the back.
        sender->requests.pop_back();
        state.ResumeTiming();
    }
    // The file still holds the full count: the pop after the last save changed only the queue in
    // memory.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(SecureSender::OutboxFile()));
    engine::Loop::Shutdown();
    engine::SceneManager::Reset();
    engine::Network::overrideReachable.reset();
    engine::Platform::SetDataDir({});
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OutboxSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
