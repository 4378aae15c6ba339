#pragma once
// ---------------------------------------------------------------------------
// SpeechServer: serves a SpeechService over HTTP from a pool of request
// threads, in the background, one log line per request (method, path
// kind, status; never a header or a body).
//
//   SpeechService service(key, 3000);
//   SpeechServer server(service);
//   if (server.Start("127.0.0.1", 0)) Use(server.Port());
// ---------------------------------------------------------------------------
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

class SpeechService;

namespace httplib {
class Server;
}

class SpeechServer {
public:
    explicit SpeechServer(SpeechService& service, int threads = 4, std::size_t maxBody = 65536);
    ~SpeechServer();
    SpeechServer(const SpeechServer&) = delete;
    SpeechServer& operator=(const SpeechServer&) = delete;

    // Port 0 picks a free port. False (logged) when the address cannot be bound.
    bool Start(const std::string& bindAddress, int port);
    int Port() const { return port; }
    void Stop();

private:
    SpeechService& service;
    int threads;
    std::size_t maxBody;
    int port = 0;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::atomic<bool> ended = false;
};
