#pragma once
// ---------------------------------------------------------------------------
// ServerLimits: what one client may cost the research server. Connections
// are served by an event loop, so an idle or slow one costs a socket and a
// little memory, never a thread; these bound how many and for how long.
// ---------------------------------------------------------------------------
#include <chrono>
#include <cstddef>

struct ServerLimits {
    int maxConnections = 1024;          // open connections at once; more are refused at accept
    int maxConnectionsPerAddress = 0;   // per client address; 0: no such limit (behind a proxy every peer is the proxy)
    std::chrono::milliseconds headTimeout{10000}; // from the first byte (or the last answer) to the whole request head
    std::chrono::milliseconds bodyTimeout{30000}; // from the head to the whole body
    int idleTimeout = 15;               // seconds a kept-alive connection may stay silent
    int keepAliveRequests = 1000;       // requests on one connection before it is closed
    std::size_t maxHeadBytes = 16384;   // request line and headers together
    int maxHeaders = 64;                // header fields of one request
    std::chrono::milliseconds stopTimeout{5000}; // Stop waits this long for requests in progress
};
