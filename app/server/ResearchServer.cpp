#include "app/server/ResearchServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

#include "app/server/ResearchProtocol.h"
#include "engine/core/Log.h"

namespace {

// The method as the log shows it: a client may send any bytes there.
std::string MethodLabel(const std::string& method) {
    const bool plain = !method.empty() && method.size() <= 10 &&
                       std::all_of(method.begin(), method.end(), [](unsigned char c) { return std::isupper(c); });
    return plain ? method : "?";
}

std::string NumberText(long n) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

// The library matches paths as regular expressions: quote the route's path.
std::string PathPattern(const HttpRoute& route) {
    std::string pattern;
    for (const char c : route.path) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-') pattern += c;
        else (pattern += '\\') += c;
    }
    return route.prefix ? pattern + ".*" : pattern;
}

bool Matches(const HttpRoute& route, const std::string& path) {
    return route.prefix ? path.rfind(route.path, 0) == 0 : path == route.path;
}

} // namespace

ResearchServer::ResearchServer(const ResearchProtocol& protocol, int threads)
    : protocol(protocol), threads(std::max(1, threads)), http(std::make_unique<httplib::Server>()) {}

ResearchServer::~ResearchServer() { Stop(); }

void ResearchServer::AddRoute(HttpRoute route) {
    if (port != 0) return;
    routes.push_back(std::move(route));
}

bool ResearchServer::Start(const std::string& bindAddress, int wantedPort) {
    if (thread.joinable() || port != 0) return false;
    const auto workers = static_cast<std::size_t>(threads);
    http->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http->set_tcp_nodelay(true);
    // The library's default shares the port (SO_REUSEPORT): a second server
    // started by mistake, perhaps on another data folder, would silently take
    // half of the game's lines. Address reuse alone still allows a quick
    // restart.
    http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // One byte over the limit is enough for the protocol to refuse the body
    // with 400; longer bodies are refused before they are read (413, turned
    // into 400 below).
    http->set_payload_max_length(protocol.MaxBody() + 1);

    http->Post(scriptPath, [this](const httplib::Request& request, httplib::Response& response) {
        const ResearchProtocol::Reply reply = protocol.Handle(request.body);
        response.status = reply.status;
        response.set_content(reply.body, "text/plain; charset=utf-8");
    });
    for (const HttpRoute& route : routes) {
        auto serve = [&route](const httplib::Request& request, httplib::Response& response) {
            HttpRequest plain;
            plain.method = request.method;
            plain.path = request.path;
            plain.headers.assign(request.headers.begin(), request.headers.end());
            plain.query.assign(request.params.begin(), request.params.end());
            plain.body = request.body;
            plain.clientAddress = request.remote_addr;
            const HttpReply reply = route.handler(plain);
            response.status = reply.status;
            for (const auto& [name, value] : reply.headers) response.set_header(name, value);
            response.set_content(reply.body, reply.contentType);
        };
        const std::string pattern = PathPattern(route);
        if (route.method == "GET") http->Get(pattern, serve);
        else if (route.method == "POST") http->Post(pattern, serve);
        else if (route.method == "PUT") http->Put(pattern, serve);
        else if (route.method == "DELETE") http->Delete(pattern, serve);
        else engine::Log::Error("research server: unsupported method for " + route.path);
    }
    http->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // The game treats every status from 400 on alike; refusals of a body
        // by its size are one more bad request.
        if (response.status == 413) response.status = 400;
        if (response.body.empty()) response.set_content("error", "text/plain; charset=utf-8");
    });
    http->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        const bool script = request.path == scriptPath;
        const bool routed = std::any_of(routes.begin(), routes.end(),
                                        [&](const HttpRoute& route) { return Matches(route, request.path); });
        engine::Log::Info("research server: " + MethodLabel(request.method) +
                          (script   ? " function " + std::string(ResearchProtocol::FunctionLabel(request.body))
                           : routed ? " routed path"
                                    : " other path") +
                          " -> " + NumberText(response.status));
    });

    if (wantedPort == 0) {
        const int bound = http->bind_to_any_port(bindAddress);
        if (bound <= 0) {
            engine::Log::Error("research server: cannot listen on " + bindAddress);
            return false;
        }
        port = bound;
    } else {
        if (!http->bind_to_port(bindAddress, wantedPort)) {
            engine::Log::Error("research server: cannot listen on " + bindAddress + ":" + NumberText(wantedPort));
            return false;
        }
        port = wantedPort;
    }
    ended = false;
    thread = std::thread([this] {
        http->listen_after_bind();
        ended = true;
    });
    // stop() is a no-op until the accept loop runs; waiting here means a Stop
    // right after Start cannot be lost.
    while (!http->is_running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ResearchServer::Stop() {
    if (!thread.joinable()) return;
    http->stop();
    thread.join();
}
