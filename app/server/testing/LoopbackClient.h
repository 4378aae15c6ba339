#pragma once
// ---------------------------------------------------------------------------
// LoopbackClient: plain HTTP requests to a server on this machine, for the
// research server's tests (a peer that is not the game's own client).
// ---------------------------------------------------------------------------
#include <optional>
#include <string>

namespace research_testing {

struct HttpAnswer {
    int status = 0;
    std::string body;
};

class LoopbackClient {
public:
    explicit LoopbackClient(int port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // nullopt when the request could not be made; error() says why.
    std::optional<HttpAnswer> PostForm(const std::string& path, const std::string& body);
    std::optional<HttpAnswer> Get(const std::string& pathAndQuery);
    const std::string& Error() const { return error; }

private:
    struct Impl;
    Impl* impl;
    std::string error;
};

} // namespace research_testing
