#pragma once
// ---------------------------------------------------------------------------
// WebService: runs the program's web requests, a FrameService. Requests are
// transfers of one libcurl multi handle; PreUpdate advances them all by
// whatever the network has ready and finishes the ones that ended, without
// ever waiting. A finished request has isDone set before the frame's
// sequences run.
//
//   engine::WebService web;
//   engine::Loop::AddService(&web);
//
// A request made while no WebService exists fails at once ("web requests
// are not available"). Destroying the service cancels what is in flight:
// those requests end with an error.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <memory>

#include "engine/core/FrameService.h"

namespace engine {

class WebRequest;

class WebService : public FrameService {
public:
    WebService();
    ~WebService() override;
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    void PreUpdate() override { Poll(); }
    // One non-blocking round of every transfer (PreUpdate calls it).
    void Poll();
    std::size_t InFlight() const;

    static WebService* Instance() { return instance; }

private:
    friend class WebRequest;
    void Add(std::shared_ptr<WebRequest> request);

    struct Transfers;
    std::unique_ptr<Transfers> transfers;
    static inline WebService* instance = nullptr;
};

} // namespace engine
