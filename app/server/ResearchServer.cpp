/*
 * Runs an HTTP service on libmicrohttpd, whose polling threads read requests while worker threads
 * run the route handlers. Access takes a request through Begin (head checks), body collection and
 * Finish, which sends at once or suspends the connection; a later answer resumes it, and the
 * library calls Access again to send. Completed closes the books on a request and sets the
 * connection's next deadline, which RunWatch enforces. Where a request's own lock and requestsLock
 * are both needed, the request's is taken first; Stop keeps to that order too.
 */
#include "app/server/ResearchServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <limits>

#include "app/server/ResearchProtocol.h"
#include "engine/core/Log.h"

using Clock = std::chrono::steady_clock;

// Created and deleted in Notified. The library's socket context and the server's connections map
// point to the same object, so it leaves the map under watchLock before it is deleted.
struct ResearchServer::Connection {
    std::uint64_t id = 0;
    int fd = -1;
    std::string address;                    // the client's, for the log
    Clock::time_point deadline = Clock::time_point::max(); // under watchLock
    int requests = 0;                       // begun on this connection
};

// Shared between the polling thread, the store's callback and Stop. The library's context holds
// the owning pointer until Completed; answer callbacks hold weak ones.
struct ResearchServer::Request {
    MHD_Connection* connection = nullptr;
    std::string method;
    std::string path;
    std::string address;
    std::string what = "other path"; // for the log: "function 2", "routed path", ...
    // Points into the server's routes; null for the script path and for unmatched paths.
    const HttpRoute* route = nullptr;
    bool script = false;
    // Once set, further body bytes are read and discarded, and Finish answers with an error
    // instead of calling the protocol or a handler.
    bool tooLarge = false;
    bool closeAfter = false;
    std::string body;

    // The answer, once made (under lock).
    std::mutex lock;
    // The reply is fixed: the first answer to set this wins, and later ones are dropped.
    bool ready = false;
    bool suspended = false;
    // Keeps a suspended connection from being resumed twice, once by its answer and once by Stop.
    bool resumed = false;
    bool sent = false;
    HttpReply reply;
};

namespace {

using RequestPtr = std::shared_ptr<ResearchServer::Request>;

// The method as the log shows it: a client may send any bytes there.
std::string MethodLabel(const std::string& method) {
    // "POST" is shown as it is, "get" becomes "?". The lambda takes unsigned char because isupper
    // is undefined for negative values.
    const bool plain = !method.empty() && method.size() <= 10 &&
                       std::all_of(method.begin(), method.end(), [](unsigned char c) { return std::isupper(c); });
    return plain ? method : "?";
}

std::string NumberText(long long n) {
    // The longest long long, "-9223372036854775808", has 20 characters, so the conversion always
    // fits and its error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

// "2026-03-05T09:07:41.123Z"
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below a second: a count ending in 661123 ms gives 123,
    // printed as ".123".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // The reentrant form is needed, since the polling threads and the watch thread all build log
    // lines.
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

std::string AddressText(const sockaddr* address) {
    // The "?" stays for a null address and for families other than IPv4 and IPv6.
    char text[INET6_ADDRSTRLEN] = "?";
    if (!address) return text;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

bool Matches(const HttpRoute& route, const std::string& path) {
    // rfind from position 0 can only match at the start, so this is a starts-with test on plain
    // text: the prefix "/db" matches "/db/x" and also "/dbx".
    return route.prefix ? path.rfind(route.path, 0) == 0 : path == route.path;
}

// Copies each pair into strings, because the library's pointers do not outlive the request. A
// query argument without "=" has a null value and is stored as empty text. MHD_YES asks for the
// next pair.
MHD_Result Collect(void* pairs, MHD_ValueKind, const char* key, const char* value) {
    static_cast<std::vector<std::pair<std::string, std::string>>*>(pairs)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

void LibraryMessage(void*, const char* format, va_list args) {
    // Longer messages are cut to 511 characters; vsnprintf still ends them with a zero.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    engine::Log::Debug("research server: http: " + line);
}

HttpReply Plain(int status, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// A listening TCP socket on the address (numeric or a host name) and port.
int Listen(const std::string& address, int port, int& boundPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), NumberText(port).c_str(), &hints, &found) != 0 || !found) return -1;
    int fd = -1;
    // Tries the resolved addresses in order and stops at the first that can be bound and listened
    // on. A failed one is closed and fd set back to -1, which keeps the loop going.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Address reuse alone allows a quick restart; the port is never
        // shared (no SO_REUSEPORT), so a second server started by mistake
        // fails instead of silently taking half of the game's lines.
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the socket for its real port, because with port 0 the system picks one during bind.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                            : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

} // namespace

ResearchServer::ResearchServer(const ResearchProtocol& protocol, int threads)
    : protocol(protocol), threads(std::max(1, threads)) {}

ResearchServer::~ResearchServer() { Stop(); }

void ResearchServer::SetLimits(const ServerLimits& newLimits) {
    // The port is set by a successful Start and not cleared by Stop, so from then on the limits
    // stay fixed and can be read without a lock.
    if (port == 0) limits = newLimits;
}

void ResearchServer::AddRoute(HttpRoute route) {
    if (port != 0) return;
    // The list must not change while serving: requests and queued jobs keep pointers to its
    // elements, and growing the vector would invalidate them.
    routes.push_back(std::move(route));
}

bool ResearchServer::Start(const std::string& bindAddress, int wantedPort) {
    // The port test also refuses a start after Stop, when daemon is null again. A failed start
    // leaves both unset and may be tried again.
    if (daemon || port != 0) return false;
    int bound = 0;
    listenSocket = Listen(bindAddress, wantedPort, bound);
    if (listenSocket < 0) {
        engine::Log::Error("research server: cannot listen on " + bindAddress + ":" + NumberText(wantedPort));
        return false;
    }
    // The head must fit in the connection's memory with room to read on.
    const std::size_t memory = std::max<std::size_t>(limits.maxHeadBytes + 8192, 16384);
    // One worker still gets 2 polling threads, 6 workers get 3, and 8 or more get 4.
    const unsigned pollers = static_cast<unsigned>(std::clamp(threads / 2, 2, 4));
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC |
                           MHD_USE_ERROR_LOG;
    // The options are variadic, so each value must have exactly the type the library reads:
    // unsigned for the counts and the timeout, size_t for the memory. Clamping stops a negative
    // setting from turning into a huge unsigned one. The idle timeout is at least 1 because 0
    // would mean no timeout, while 0 connections per address does mean no limit.
    daemon = MHD_start_daemon(
        flags, 0, reinterpret_cast<MHD_AcceptPolicyCallback>(&ResearchServer::Admit), this,
        reinterpret_cast<MHD_AccessHandlerCallback>(&ResearchServer::Access), this,
        MHD_OPTION_LISTEN_SOCKET, listenSocket, MHD_OPTION_THREAD_POOL_SIZE, pollers, MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(std::max(1, limits.maxConnections)), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        static_cast<unsigned>(std::max(0, limits.maxConnectionsPerAddress)), MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(std::max(1, limits.idleTimeout)), MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory,
        MHD_OPTION_NOTIFY_COMPLETED, &ResearchServer::Completed, this, MHD_OPTION_NOTIFY_CONNECTION,
        &ResearchServer::Notified, this, MHD_OPTION_EXTERNAL_LOGGER, &LibraryMessage, nullptr, MHD_OPTION_END);
    if (!daemon) {
        engine::Log::Error("research server: the HTTP server did not start on " + bindAddress);
        // The library takes over the socket only when it starts, so after a failure it is closed
        // here.
        close(listenSocket);
        listenSocket = -1;
        return false;
    }
    port = bound;
    refusing = false;
    workEnd = false;
    watchEnd = false;
    stopping = false;
    // A request may arrive before these threads exist; its job waits in the queue, which each
    // worker checks before it sleeps.
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { RunWorkers(); });
    watch = std::thread([this] { RunWatch(); });
    return true;
}

int ResearchServer::Admit(void* self, const void*, unsigned) {
    // MHD_NO makes the library drop the new connection; those already open are not affected.
    return static_cast<ResearchServer*>(self)->refusing ? MHD_NO : MHD_YES;
}

void ResearchServer::Notified(void* self, MHD_Connection* connection, void** socketContext, int what) {
    auto& server = *static_cast<ResearchServer*>(self);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* c = new Connection;
        if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) c->fd = info->connect_fd;
        if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            c->address = AddressText(info->client_addr);
        std::lock_guard lock(server.watchLock);
        c->id = server.nextConnection++;
        // The head deadline runs from the moment of connecting, so a client that connects and
        // sends nothing is covered as well.
        c->deadline = Clock::now() + server.limits.headTimeout;
        server.connections[c->id] = c;
        *socketContext = c;
    } else if (what == MHD_CONNECTION_NOTIFY_CLOSED) {
        auto* c = static_cast<Connection*>(*socketContext);
        if (!c) return;
        {
            // Erasing under the lock means that RunWatch, which holds it during its scan, cannot
            // reach the object once it is deleted.
            std::lock_guard lock(server.watchLock);
            server.connections.erase(c->id);
        }
        delete c;
        *socketContext = nullptr;
    }
}

void ResearchServer::RunWatch() {
    // A client that sends its head or body too slowly is cut off, however
    // steadily it trickles: the library's own timeout only catches silence.
    std::unique_lock lock(watchLock);
    while (!watchEnd) {
        // Gives up watchLock while it sleeps. A passed deadline is noticed about 100 ms late at
        // most, and an early wake only costs one more scan.
        watchWake.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = Clock::now();
        for (auto& [id, c] : connections) {
            if (c->deadline > now) continue;
            // Cleared so that a connection is cut and logged once, although it stays in the map
            // until the library closes it.
            c->deadline = Clock::time_point::max();
            // The library sees the end of the stream and closes the
            // connection in its own thread; the entry stays until then.
            if (c->fd >= 0) shutdown(c->fd, SHUT_RDWR);
            engine::Log::Info("research server: " + UtcNow() + " " + c->address + " too slow, connection closed");
        }
    }
}

void ResearchServer::RunWorkers() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(workLock);
            workReady.wait(lock, [this] { return workEnd || !work.empty(); });
            // The wait ends with an empty queue only when workEnd is set, so jobs still queued at
            // a stop are run before the thread leaves.
            if (work.empty()) return;
            job = std::move(work.front());
            work.pop_front();
        }
        // Runs without workLock, so a slow handler blocks neither the other workers nor Finish.
        job();
    }
}

// The library calls this several times per request: first with the head alone, then for each piece
// of the body, then with no bytes left, and again after a resume. The context pointer, null on the
// first call, tells the first from the rest.
int ResearchServer::Access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char* upload, std::size_t* uploadSize, void** context) {
    auto& server = *static_cast<ResearchServer*>(self);
    if (!*context) {
        auto request = std::make_shared<Request>();
        *context = new RequestPtr(request);
        {
            std::lock_guard lock(server.requestsLock);
            // Paired with the decrement in Completed; Stop waits for this count to reach 0.
            ++server.inFlight;
        }
        return server.Begin(connection, url, method, *request);
    }
    const RequestPtr& request = *static_cast<RequestPtr*>(*context);
    if (*uploadSize > 0) {
        if (!request->tooLarge) {
            // Counts the bytes that really arrive, which covers bodies sent without a
            // Content-Length. With a limit of 65536 and 65000 held, a piece of 1000 would make
            // 66000, so the body is dropped.
            if (request->body.size() + *uploadSize > server.protocol.MaxBody()) {
                // Read on and dropped: the answer follows once the body has
                // been sent (within the body deadline).
                request->tooLarge = true;
                request->body.clear();
                request->body.shrink_to_fit();
            } else {
                request->body.append(upload, *uploadSize);
            }
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    {
        std::lock_guard lock(request->lock);
        // The call after a resume ends here: the answer was stored while the connection was
        // suspended.
        if (request->ready) return server.Send(connection, *request);
        if (request->suspended) return MHD_YES; // resumed before its answer: cannot happen, wait on
    }
    return server.Finish(connection, request);
}

int ResearchServer::Begin(MHD_Connection* connection, const char* url, const char* method, Request& request) {
    request.connection = connection;
    request.method = method ? method : "";
    request.path = url ? url : "";
    Connection* c = nullptr;
    if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
        c = static_cast<Connection*>(info->socket_context);
    if (c) {
        std::lock_guard lock(watchLock);
        // Replaces the head deadline: the head is complete, and the body now has its own time.
        c->deadline = Clock::now() + limits.bodyTimeout;
        request.address = c->address;
        // With a limit of 100, the reply to the 100th request on the connection is the one that
        // closes it.
        request.closeAfter = ++c->requests >= limits.keepAliveRequests;
    }
    request.script = request.path == scriptPath;
    if (request.script) {
        request.what = "function -";
    } else {
        // The first route that matches wins, so the order of AddRoute calls matters. A known path
        // with another method finds no route and gets 404.
        for (const HttpRoute& route : routes)
            if (Matches(route, request.path) && route.method == request.method) {
                request.route = &route;
                break;
            }
        if (request.route) request.what = "routed path";
    }

    // Answers before the body is read. Send needs the request's lock held, and a reply set here
    // means Finish is not reached. Closing is asked for when the rest of the request should not be
    // read.
    auto answerNow = [&](HttpReply reply, bool close) {
        std::lock_guard lock(request.lock);
        request.reply = std::move(reply);
        request.ready = true;
        request.closeAfter = request.closeAfter || close;
        return Send(connection, request);
    };
    // The library's memory per connection caps the head hard; the limits
    // here are the ones the settings name.
    std::vector<std::pair<std::string, std::string>> headers;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &Collect, &headers);
    // "GET /db" with one field "Host: abc" counts 3 + 3 + 12 = 18, plus 4 + 3 + 4 = 11, so 29
    // bytes.
    std::size_t headBytes = request.method.size() + request.path.size() + 12;
    for (const auto& [name, value] : headers) headBytes += name.size() + value.size() + 4;
    if (static_cast<int>(headers.size()) > limits.maxHeaders || headBytes > limits.maxHeadBytes)
        return answerNow(Plain(431, "request head too large"), true);
    if (request.script && request.method != "POST") {
        HttpReply reply = Plain(405, "method not allowed");
        reply.headers.emplace_back("Allow", "POST");
        return answerNow(std::move(reply), false);
    }
    // Past this point a request is either for the script or has a route, which Finish relies on
    // when it uses the route without a null test.
    if (!request.script && !request.route) return answerNow(Plain(404, "not found"), false);
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        unsigned long long n = 0;
        const char* end = length + std::char_traits<char>::length(length);
        // The whole value must be a number. One that does not parse or overflows is not judged
        // here; the count in Access still limits the body. With a limit of 65536, "65536" passes
        // and "70000" is refused.
        const auto [p, ec] = std::from_chars(length, end, n);
        // Refused before the body is read. The game treats every status
        // from 400 on alike: a body too large is one more bad request.
        if (ec == std::errc() && p == end && n > protocol.MaxBody())
            return answerNow(Plain(request.script ? 400 : 413, "request too large"), true);
    }
    return MHD_YES;
}

int ResearchServer::Finish(MHD_Connection* connection, const RequestPtr& request) {
    if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
        if (auto* c = static_cast<Connection*>(info->socket_context)) {
            std::lock_guard lock(watchLock);
            c->deadline = Clock::time_point::max(); // the rest is the store's and the handler's time
        }
    // Weak, so that an answer arriving after the request has completed finds nothing and is
    // dropped instead of touching a connection that is gone.
    std::weak_ptr<Request> weak = request;
    // May run on this thread before Finish returns, or later on another. In the first case
    // suspended is still false, so it only stores the reply and the check below sends it. It takes
    // the request's lock, so it must not be called with that lock held.
    auto deliver = [this, weak](HttpReply reply) {
        const RequestPtr r = weak.lock();
        if (!r) return;
        std::lock_guard lock(r->lock);
        if (r->ready) return;
        r->reply = std::move(reply);
        r->ready = true;
        if (r->suspended && !r->resumed) {
            r->resumed = true;
            Resume(r);
        }
    };
    if (request->tooLarge) {
        deliver(Plain(request->script ? 400 : 413, "request too large"));
    } else if (request->script) {
        const std::string_view label = protocol.Handle(request->body, [deliver](ResearchProtocol::Reply reply) {
            HttpReply http = Plain(reply.status, std::move(reply.body));
            deliver(std::move(http));
        });
        request->what = "function " + std::string(label);
    } else {
        // Everything the handler needs is copied out here, in the polling thread, so the worker
        // never has to ask the library about the connection.
        HttpRequest plain;
        plain.method = request->method;
        plain.path = request->path;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &Collect, &plain.headers);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &Collect, &plain.query);
        plain.body = std::move(request->body);
        plain.clientAddress = request->address;
        const HttpRoute* route = request->route;
        std::lock_guard lock(workLock);
        work.emplace_back([route, plain = std::move(plain), deliver] {
            HttpReply reply;
            try {
                // An exception leaving a worker thread would end the process, so a throwing
                // handler becomes a 500.
                reply = route->handler(plain);
            } catch (...) {
                reply = Plain(500, "error");
            }
            deliver(std::move(reply));
        });
        workReady.notify_one();
    }
    // Held from the check until the connection is suspended. An answer from another thread either
    // is seen here and sent at once, or waits for the lock and then finds a connection that can be
    // resumed; a resume can never come before its suspend.
    std::unique_lock lock(request->lock);
    if (request->ready) return Send(connection, *request);
    request->suspended = true;
    {
        std::lock_guard requests(requestsLock);
        suspended[request.get()] = request;
    }
    MHD_suspend_connection(connection);
    return MHD_YES;
}

void ResearchServer::Resume(const RequestPtr& request) {
    // Called with the request's lock held.
    std::lock_guard lock(requestsLock);
    suspended.erase(request.get());
    // Stop sets this flag under the same lock, so a resume either finishes before the library is
    // stopped or does not happen.
    if (stopping) return;
    MHD_resume_connection(request->connection);
}

int ResearchServer::Send(MHD_Connection* connection, Request& request) {
    // Called with the request's lock held.
    if (request.sent) return MHD_YES;
    // Marks the reply as used, so that a further call for the same request queues no second
    // response.
    request.sent = true;
    HttpReply& reply = request.reply;
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    for (const auto& [name, value] : reply.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    if (request.closeAfter) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // Gives up only this function's reference; the queued response keeps its own until it has been
    // sent.
    MHD_destroy_response(response);
    return queued;
}

void ResearchServer::Completed(void* self, MHD_Connection* connection, void** context, int) {
    auto& server = *static_cast<ResearchServer*>(self);
    auto* holder = static_cast<RequestPtr*>(*context);
    if (!holder) return;
    // Takes its own reference before the holder is deleted, so the request lives on to the end of
    // this function.
    const RequestPtr request = *holder;
    delete holder;
    *context = nullptr;
    std::string status;
    {
        std::lock_guard lock(request->lock);
        // A request that ends before its answer, for example because the client left or was cut
        // off, is logged as "no answer".
        status = request->sent ? NumberText(request->reply.status) : "no answer";
    }
    engine::Log::Info("research server: " + UtcNow() + " " + request->address + " " + MethodLabel(request->method) + " " +
                      request->what + " -> " + status);
    if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
        if (auto* c = static_cast<Connection*>(info->socket_context)) {
            // The next request's head has the idle time and its own deadline.
            std::lock_guard lock(server.watchLock);
            // With 15 s of idle time and 10 s for a head, the next request must have its head
            // complete within 25 s.
            c->deadline = Clock::now() + std::chrono::seconds(server.limits.idleTimeout) + server.limits.headTimeout;
        }
    std::lock_guard lock(server.requestsLock);
    --server.inFlight;
    server.requestsDone.notify_all();
}

void ResearchServer::Stop() {
    // Makes a second call, or one without a successful Start, return at once; the destructor
    // depends on it.
    if (!daemon) return;
    refusing = true; // no new connections
    {
        std::unique_lock lock(requestsLock);
        requestsDone.wait_for(lock, limits.stopTimeout, [this] { return inFlight == 0; });
    }
    // Whatever still waits on the store or a handler is answered now.
    std::vector<RequestPtr> waiting;
    {
        // Only collects here. Taking a request's lock while holding requestsLock would reverse the
        // order used by Finish and Resume and could deadlock.
        std::lock_guard lock(requestsLock);
        for (auto& [raw, weak] : suspended)
            if (auto r = weak.lock()) waiting.push_back(r);
    }
    for (const auto& r : waiting) {
        std::lock_guard lock(r->lock);
        // The real answer may have arrived since the list was made; it is kept.
        if (r->ready) continue;
        r->reply = Plain(503, "server stopping");
        r->ready = true;
        if (r->suspended && !r->resumed) {
            r->resumed = true;
            Resume(r);
        }
    }
    {
        std::unique_lock lock(requestsLock);
        // Gives the resumed connections up to a second to send their 503 before resuming is
        // switched off.
        requestsDone.wait_for(lock, std::chrono::seconds(1), [this] { return inFlight == 0; });
        stopping = true;
    }
    // Ends the polling threads first, while the watch and the workers still run, so no new job can
    // be queued once the workers are told to end.
    MHD_stop_daemon(daemon);
    daemon = nullptr;
    {
        std::lock_guard lock(watchLock);
        watchEnd = true;
    }
    watchWake.notify_all();
    if (watch.joinable()) watch.join();
    {
        std::lock_guard lock(workLock);
        // Set under the lock, so that a worker between its test and its sleep cannot miss the
        // wake-up.
        workEnd = true;
    }
    workReady.notify_all();
    for (auto& t : workers) t.join();
    workers.clear();
    listenSocket = -1; // closed by the library's stop
}
