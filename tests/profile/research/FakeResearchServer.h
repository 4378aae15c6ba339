#pragma once
// ---------------------------------------------------------------------------
// FakeResearchServer: a scripted stand-in for the research server on
// 127.0.0.1 (an ephemeral port), plain POSIX sockets, one thread per
// connection. Every request's form fields are recorded in arrival order and
// the handler decides the answer: status, body, and a delay before it (a
// server that hangs past the client's timeout).
// ---------------------------------------------------------------------------
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class FakeResearchServer {
public:
    struct Request {
        std::vector<std::pair<std::string, std::string>> fields;   // decoded, in the order sent
        std::string Field(const std::string& name) const;          // "" when absent
        bool Has(const std::string& name) const;
        std::vector<std::string> Names() const;
    };
    struct Reply {
        int status = 200;
        std::string body;
        double delaySeconds = 0.0;   // real seconds before answering
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit FakeResearchServer(Handler handler);
    ~FakeResearchServer();
    FakeResearchServer(const FakeResearchServer&) = delete;
    FakeResearchServer& operator=(const FakeResearchServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string Url() const;

    std::vector<Request> Requests() const;
    // "Data" of every request of one function that carried the token, in
    // arrival order.
    std::vector<std::string> DataOf(const std::string& function) const;

    static std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body);

private:
    void Accept();
    void Serve(int connection);

    Handler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::thread acceptor;
    mutable std::mutex mutex;              // guards requests, workers and handler calls
    std::vector<Request> requests;
    std::vector<std::thread> workers;
};
