/*
 * Puts an HTTP front on a SpeechService using httplib. Start configures the server, binds the port
 * on the caller's thread and then listens on a background thread; pool threads copy each request
 * into a plain HttpRequest, call Handle and copy the reply back. The service is held by reference,
 * so it must outlive this object, and its Handle must cope with concurrent calls.
 */
#include "app/speech/SpeechServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

#include "app/speech/SpeechService.h"
#include "engine/core/Log.h"

SpeechServer::SpeechServer(SpeechService& service, int threads, std::size_t maxBody)
    : service(service), threads(std::max(1, threads)), maxBody(maxBody), http(std::make_unique<httplib::Server>()) {}

SpeechServer::~SpeechServer() { Stop(); }

bool SpeechServer::Start(const std::string& bindAddress, int wantedPort) {
    // The port keeps its value after Stop, so an object that has served once cannot be started
    // again.
    if (thread.joinable() || port != 0) return false;
    const auto workers = static_cast<std::size_t>(threads);
    // httplib takes ownership of the returned pool.
    http->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http->set_tcp_nodelay(true);
    http->set_socket_options([](socket_t sock) {
        int yes = 1;
        // Lets a restarted server bind its port while connections of the previous run are still in
        // TIME_WAIT.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http->set_payload_max_length(maxBody);
    http->set_read_timeout(10, 0);
    http->set_write_timeout(10, 0);
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        HttpRequest plain;
        plain.method = request.method;
        plain.path = request.path;
        plain.headers.assign(request.headers.begin(), request.headers.end());
        plain.query.assign(request.params.begin(), request.params.end());
        plain.body = request.body;
        plain.clientAddress = request.remote_addr;
        const HttpReply reply = service.Handle(plain);
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) response.set_header(name, value);
        response.set_content(reply.body, reply.contentType);
    };
    // Both patterns match every path, so the service itself decides what is a 404.
    http->Post(".*", serve);
    http->Get(".*", serve);
    http->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // httplib also calls this for error replies the service produced; the test keeps their
        // text.
        if (response.body.empty()) response.set_content("error", "text/plain; charset=utf-8");
    });
    http->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        // Paths and methods outside the fixed sets are replaced, so text chosen by a client does
        // not reach the log.
        const bool known = request.path == "/sts/v1.0/issueToken" || request.path == "/cognitiveservices/v1" ||
                           request.path == "/cognitiveservices/voices/list";
        const std::string method = request.method == "GET" || request.method == "POST" ? request.method : "?";
        engine::Log::Info("speech server: " + method + " " + (known ? request.path : std::string("other path")) +
                          " -> " + std::to_string(response.status));
    });
    if (wantedPort == 0) {
        const int bound = http->bind_to_any_port(bindAddress);
        if (bound <= 0) {
            engine::Log::Error("speech server: cannot listen on " + bindAddress);
            return false;
        }
        port = bound;
    } else {
        if (!http->bind_to_port(bindAddress, wantedPort)) {
            engine::Log::Error("speech server: cannot listen on " + bindAddress + ":" + std::to_string(wantedPort));
            return false;
        }
        port = wantedPort;
    }
    ended = false;
    thread = std::thread([this] {
        http->listen_after_bind();
        ended = true;
    });
    while (!http->is_running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void SpeechServer::Stop() {
    if (!thread.joinable()) return;
    // Makes listen_after_bind return, without which the join would block forever.
    http->stop();
    thread.join();
}
