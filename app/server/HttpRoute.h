#pragma once
// ---------------------------------------------------------------------------
// HttpRoute: one endpoint of the research server besides the research
// script path, written against these plain records so that a service (the
// database service, the app services, ...) never sees the HTTP library.
//
//   server.AddRoute({"POST", "/db", [&](const HttpRequest& r) { return service.Handle(r); }});
//
// Routes are tried in the order they were added; the research script path
// comes first. A handler runs on a request worker thread, may be called from several at
// once and must not throw. Header names are matched without regard to case.
// ---------------------------------------------------------------------------
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;                                       // "GET", "POST", ...
    std::string path;                                         // without the query
    std::vector<std::pair<std::string, std::string>> headers; // as received
    std::vector<std::pair<std::string, std::string>> query;   // decoded query parameters
    std::string body;
    std::string clientAddress; // the peer's address, for the request log only

    // The first header of that name (any case), "" when there is none.
    std::string Header(const std::string& name) const;
    // The first query parameter of that name, "" when there is none.
    std::string Query(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers; // extra headers, e.g. WWW-Authenticate
};

struct HttpRoute {
    std::string method; // exact, e.g. "POST"
    std::string path;   // exact, or the start of the path when prefix is set
    std::function<HttpReply(const HttpRequest&)> handler;
    bool prefix = false; // e.g. {"GET", "/", handler, true} serves every GET path
};
