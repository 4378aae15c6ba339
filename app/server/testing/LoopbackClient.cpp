/*
 * Sends requests through one httplib client, hidden in Impl so that the header does not need
 * httplib. A request that gets no response gives nullopt and leaves its reason in error; a
 * response of any status, 404 or 500 included, is returned as an answer.
 */
#include "app/server/testing/LoopbackClient.h"

#include <httplib.h>

namespace research_testing {

struct LoopbackClient::Impl {
    explicit Impl(int port) : client("127.0.0.1", port) { client.set_tcp_nodelay(true); }
    httplib::Client client;
};

LoopbackClient::LoopbackClient(int port) : impl(new Impl(port)) {}
// Defined here because Impl is complete only in this file, and delete needs the complete type.
LoopbackClient::~LoopbackClient() { delete impl; }

std::optional<HttpAnswer> LoopbackClient::PostForm(const std::string& path, const std::string& body) {
    auto r = impl->client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    if (!r) {
        error = httplib::to_string(r.error());
        return std::nullopt;
    }
    return HttpAnswer{r->status, r->body};
}

std::optional<HttpAnswer> LoopbackClient::Get(const std::string& pathAndQuery) {
    auto r = impl->client.Get(pathAndQuery.c_str());
    if (!r) {
        error = httplib::to_string(r.error());
        return std::nullopt;
    }
    return HttpAnswer{r->status, r->body};
}

} // namespace research_testing
