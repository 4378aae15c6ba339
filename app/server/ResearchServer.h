#pragma once
// ---------------------------------------------------------------------------
// ResearchServer: the HTTP side of the research server. It serves the
// protocol on one script path (form posts only) from a pool of request
// threads, in the background, and writes one log line per request: method,
// function and status, never a field's data or the token.
//
//   SqliteResearchStore store;  store.Open(dir / SqliteResearchStore::fileName);
//   ResearchProtocol protocol(store, token, testText, maxBody);
//   ResearchServer server(protocol);
//   server.AddRoute({"POST", "/db", handler});   // optional further endpoints
//   if (server.Start("127.0.0.1", 0)) Use(server.Port());
// ---------------------------------------------------------------------------
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/server/HttpRoute.h"

class ResearchProtocol;

namespace httplib {
class Server;
}

class ResearchServer {
public:
    static constexpr const char* scriptPath = "/altuvoFb_EN/database_QZR.php";

    explicit ResearchServer(const ResearchProtocol& protocol, int threads = 8);
    ~ResearchServer(); // stops
    ResearchServer(const ResearchServer&) = delete;
    ResearchServer& operator=(const ResearchServer&) = delete;

    // Binds and starts serving in the background; port 0 picks a free port.
    // False (with one log line) when the address cannot be bound. A server
    // starts once.
    bool Start(const std::string& bindAddress, int port);

    // Serves one more endpoint (method and exact path) beside the research
    // script path. Only before Start.
    void AddRoute(HttpRoute route);

    // The port being served; 0 before Start.
    int Port() const { return port; }

    // Stops accepting, finishes the requests in progress and returns when the
    // server thread has ended.
    void Stop();

private:
    const ResearchProtocol& protocol;
    int threads = 8;  // request worker threads
    int port = 0;
    std::vector<HttpRoute> routes;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::atomic<bool> ended = false; // the accept loop has returned
};
