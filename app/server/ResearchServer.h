#pragma once
// ---------------------------------------------------------------------------
// ResearchServer: the HTTP side of the research server. It serves the
// protocol on one script path (form posts only; 405 for other methods there)
// and the further routes added before Start, in the background, and writes
// one log line per request: time, client address, method, function (or the
// kind of path) and status, never a field's data or the token.
//
// Connections live in an event loop (a few polling threads with epoll), so
// an idle or slowly sending client costs no worker: ServerLimits bounds the
// number of connections, the time to send a request's head and body, the
// keep-alive and the head's size and field count. A research request is
// answered from the polling thread up to its token check; its store work is
// handed to the store (ResearchStore::Submit) and the connection waits,
// suspended, for the store's answer. A route's handler runs on one of the
// request worker threads.
//
//   SqliteResearchStore store;  store.Open(dir / SqliteResearchStore::fileName);
//   GroupCommitter committer(store);
//   ResearchProtocol protocol(committer, token, testText, maxBody);
//   ResearchServer server(protocol);
//   server.AddRoute({"POST", "/db", handler});   // optional further endpoints
//   if (server.Start("127.0.0.1", 0)) Use(server.Port());
// ---------------------------------------------------------------------------
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/server/HttpRoute.h"
#include "app/server/ServerLimits.h"

class ResearchProtocol;
struct MHD_Daemon;
struct MHD_Connection;

class ResearchServer {
public:
    static constexpr const char* scriptPath = "/altuvoFb_EN/database_QZR.php";

    explicit ResearchServer(const ResearchProtocol& protocol, int threads = 8);
    ~ResearchServer(); // stops
    ResearchServer(const ResearchServer&) = delete;
    ResearchServer& operator=(const ResearchServer&) = delete;

    // Only before Start.
    void SetLimits(const ServerLimits& limits);

    // Binds and starts serving in the background; port 0 picks a free port.
    // False (with one log line) when the address cannot be bound. A server
    // starts once.
    bool Start(const std::string& bindAddress, int port);

    // Serves one more endpoint (method and exact path, or path prefix)
    // beside the research script path. Only before Start.
    void AddRoute(HttpRoute route);

    // The port being served; 0 before Start.
    int Port() const { return port; }

    // Stops accepting, gives the requests in progress up to the limits'
    // stopTimeout to be answered (those still waiting on the store then get
    // 503), and returns when every thread of the server has ended.
    void Stop();

    struct Request;    // one request in progress (ResearchServer.cpp)
    struct Connection; // one client connection (ResearchServer.cpp)

private:
    static int Access(void* self, MHD_Connection* connection, const char* url, const char* method, const char* version,
                      const char* upload, std::size_t* uploadSize, void** context);
    static void Completed(void* self, MHD_Connection* connection, void** context, int why);
    static void Notified(void* self, MHD_Connection* connection, void** socketContext, int what);
    static int Admit(void* self, const void* address, unsigned addressLength);

    int Begin(MHD_Connection* connection, const char* url, const char* method, Request& request);
    int Finish(MHD_Connection* connection, const std::shared_ptr<Request>& request);
    int Send(MHD_Connection* connection, Request& request);
    void Resume(const std::shared_ptr<Request>& request);
    void RunWorkers();
    void RunWatch();

    const ResearchProtocol& protocol;
    int threads = 8; // request worker threads
    int port = 0;
    ServerLimits limits;
    std::vector<HttpRoute> routes;
    MHD_Daemon* daemon = nullptr;
    int listenSocket = -1;
    // Set when a stop begins: new connections are closed as they are accepted.
    // (The library's own quiesce races its polling threads when it has a pool
    // of them, and aborts the process when it loses.)
    std::atomic<bool> refusing{false};

    // Requests begun and not yet completed, and those suspended while their
    // answer is being made (store or worker).
    std::mutex requestsLock;
    std::condition_variable requestsDone;
    int inFlight = 0;
    std::map<Request*, std::weak_ptr<Request>> suspended;
    bool stopping = false; // no connection is resumed any more

    // Route handlers' work.
    std::mutex workLock;
    std::condition_variable workReady;
    std::deque<std::function<void()>> work;
    bool workEnd = false;
    std::vector<std::thread> workers;

    // Deadlines of the connections' heads and bodies.
    std::mutex watchLock;
    std::condition_variable watchWake;
    std::map<std::uint64_t, Connection*> connections;
    std::uint64_t nextConnection = 1;
    bool watchEnd = false;
    std::thread watch;
};
