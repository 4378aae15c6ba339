#pragma once
// POST /services/v1/events, for a signed-in player: one analytics event,
// {"name": "<1 to 100 characters>", "parameters": {...}}, stored beside the
// research lines; answered {"stored": true} once it is on disk.
#include <cstddef>

#include "app/server/HttpRoute.h"

class AppServicesStore;

class AnalyticsEventService {
public:
    AnalyticsEventService(AppServicesStore& store, std::size_t maxBody) : store(store), maxBody(maxBody) {}
    HttpReply Handle(const HttpRequest& request);

private:
    AppServicesStore& store;
    std::size_t maxBody;
};
