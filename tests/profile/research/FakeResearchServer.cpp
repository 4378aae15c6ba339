/*
 * Answers HTTP form posts over raw loopback sockets so tests can script replies and inspect what
 * was sent. The acceptor thread hands each connection to a worker running Serve, which reads one
 * request, decodes its form body, records it, asks the handler for a reply and closes. Workers and
 * test threads share the request list under one mutex, so the query methods hand out copies. Polls
 * are short and check the stop flag, which lets the destructor join every thread.
 */
#include "FakeResearchServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: '+' is a space and "%41" becomes 4 * 16 + 1 = 65, 'A'. A '%' without two hex
// digits after it is kept literally.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value of a header in a lower-cased header block; "" when absent.
std::string Header(const std::string& lowerHead, const std::string& name) {
    // The leading line break pins the name to the start of a line, so it cannot match inside
    // another header's name or value.
    const std::string needle = "\r\n" + name + ":";
    const std::size_t at = lowerHead.find(needle);
    if (at == std::string::npos) return "";
    std::size_t from = at + needle.size();
    const std::size_t end = lowerHead.find("\r\n", from);
    while (from < end && lowerHead[from] == ' ') ++from;
    return lowerHead.substr(from, end - from);
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// The first match wins. An absent field and an empty one both give "", so use Has to tell them
// apart.
std::string FakeResearchServer::Request::Field(const std::string& name) const {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return "";
}

bool FakeResearchServer::Request::Has(const std::string& name) const {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
}

std::vector<std::string> FakeResearchServer::Request::Names() const {
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.first);
    return names;
}

FakeResearchServer::FakeResearchServer(Handler h) : handler(std::move(h)) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 128) != 0)
        throw std::runtime_error("bind or listen failed");
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    acceptor = std::thread([this] { Accept(); });
}

FakeResearchServer::~FakeResearchServer() {
    // The acceptor is joined first, so no worker can be added after the list is taken.
    stopping = true;
    if (acceptor.joinable()) acceptor.join();
    ::close(listener);
    std::vector<std::thread> running;
    {
        // Only the swap is done under the lock: a worker may still need the mutex to finish, so
        // joining while holding it would deadlock.
        std::lock_guard lock(mutex);
        running.swap(workers);
    }
    for (auto& t : running) t.join();
}

std::string FakeResearchServer::Url() const { return "http://127.0.0.1:" + std::to_string(port); }

std::vector<FakeResearchServer::Request> FakeResearchServer::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

std::vector<std::string> FakeResearchServer::DataOf(const std::string& function) const {
    std::vector<std::string> data;
    // Requests() locks and copies, so the filtering runs without the mutex.
    for (const Request& r : Requests())
        if (r.Field("FunctionName") == function && r.Has("IdSetting")) data.push_back(r.Field("Data"));
    return data;
}

std::vector<std::pair<std::string, std::string>> FakeResearchServer::DecodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t from = 0;
    // Splitting comes before decoding, so an escaped '&' or '=' stays inside its value. "a=1&"
    // gives ("a", "1") and then ("", ""), because from == size still runs once; an empty body
    // gives no fields.
    while (from <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', from);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(from, end - from);
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) fields.emplace_back(PercentDecode(pair), "");
        else fields.emplace_back(PercentDecode(pair.substr(0, eq)), PercentDecode(pair.substr(eq + 1)));
        from = end + 1;
    }
    return fields;
}

void FakeResearchServer::Accept() {
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // Wakes every 20 ms to look at the stop flag.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::lock_guard lock(mutex);
        workers.emplace_back([this, connection] { Serve(connection); });
    }
}

void FakeResearchServer::Serve(int fd) {
    // Reads with a short poll so a stopping server never waits on a client.
    auto readMore = [&](std::string& into) {
        // 500 polls of 10 ms: a client silent for about 5 seconds counts as gone, as does a closed
        // connection.
        for (int tries = 0; tries < 500 && !stopping; ++tries) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buffer[8192];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    };

    std::string data;
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(data)) {
            ::close(fd);
            return;
        }
    // The extra 2 keeps the last header's line break, which Header needs to find the end of its
    // value.
    const std::string head = Lower(data.substr(0, headEnd + 2));
    // Without the header strtoul gets "" and returns 0, so the body is empty.
    const std::size_t length = std::strtoul(Header(head, "content-length").c_str(), nullptr, 10);
    // A client that sent this header may hold its body back until it gets the interim reply.
    if (Header(head, "expect") == "100-continue") SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    // The reads may already have fetched part of the body along with the head.
    std::string body = data.substr(headEnd + 4);
    while (body.size() < length)
        if (!readMore(body)) {
            ::close(fd);
            return;
        }
    body.resize(length);

    Request request;
    request.fields = DecodeForm(body);
    Reply reply;
    {
        // Recording and answering share one lock, so handler calls never overlap and follow the
        // recorded order. A handler must not call Requests() or DataOf(), which take the same
        // mutex.
        std::lock_guard lock(mutex);
        requests.push_back(request);
        reply = handler(request);
    }
    // The delay runs outside the lock, so one slow reply does not hold up other connections.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
    while (!stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    // The result is ignored because a client that timed out may already have hung up.
    SendAll(fd, response);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}
