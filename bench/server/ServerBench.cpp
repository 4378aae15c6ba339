// Requests per second of the research server on loopback with the SQLite
// store: new lines (one durable commit each), lines sent again (the game's
// usual second send), and verify questions. Each benchmark runs a bounded
// number of requests over one keep-alive connection, as the game's client
// does.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Log.h"

namespace {

constexpr const char* token = "0123456789abcdef0123456789abcdef:89abcdef";
constexpr int requests = 2000;

std::string Body(const char* function, const std::string& data) {
    return std::string("FunctionName=") + function + "&Data=" + data + "&IdSetting=" + token;
}

// A realistic CRASH line, URL-encoded, numbered so that each one is new.
std::string Line(long n) {
    return "u-42%3B%5B05%2F03%2F2026%5D%5B09%3A07%3A41%5D%5B07%5D%3BsessionId%3Ae56db99fa1a5b24bdd073429d41b1b42"
           "%2Ctype%3ACRASH%2Clevel%3ASCN_B%2CbackAlpha%3A0.25%2CfeetAlpha%3A1%2Cn%3A" +
           std::to_string(n);
}

struct Running {
    std::filesystem::path dir;
    SqliteResearchStore store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;

    Running() {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        store.Open(dir / SqliteResearchStore::fileName);
        protocol = std::make_unique<ResearchProtocol>(store, token, "499930;qdvbajzjimx", 65536);
        server = std::make_unique<ResearchServer>(*protocol, 8);
        server->Start("127.0.0.1", 0);
    }
    ~Running() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void Run(benchmark::State& state, const char* function, bool distinct) {
    engine::Log::minimumLevel = engine::Log::Level::Warning; // one line per request would measure the terminal
    Running running;
    httplib::Client client("127.0.0.1", running.server->Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // Lines the repeat and verify runs find already stored.
    for (long n = 0; n < 16; ++n) client.Post(ResearchServer::scriptPath, Body("2", Line(n)), "application/x-www-form-urlencoded");
    long n = 16;
    for (auto _ : state) {
        const long which = distinct ? n++ : (n++ % 16);
        const auto r = client.Post(ResearchServer::scriptPath, Body(function, Line(which)), "application/x-www-form-urlencoded");
        if (!r || r->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void NewLines(benchmark::State& state) { Run(state, "2", true); }
void RepeatedLines(benchmark::State& state) { Run(state, "2", false); }
void VerifyQuestions(benchmark::State& state) { Run(state, "3", false); }

BENCHMARK(NewLines)->Iterations(requests)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RepeatedLines)->Iterations(requests)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(VerifyQuestions)->Iterations(requests)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
