/*
 * Keeps the current services object and the fetch-completed subscribers, called in order of
 * subscription because the map sorts by rising id.
 */
#include "services/AppServices.h"

#include <vector>

#include "services/ResearchAppServices.h"

int AppServices::SubscribeFetchCompleted(std::function<void()> handler) {
    const int id = nextSubscription++;
    fetchCompleted.emplace(id, std::move(handler));
    return id;
}

void AppServices::UnsubscribeFetchCompleted(int subscription) { fetchCompleted.erase(subscription); }

void AppServices::RaiseFetchCompleted() {
    // A handler may unsubscribe (or subscribe) while it runs.
    std::vector<int> ids;
    // Only ids are copied: a handler removed meanwhile is skipped, one added waits for the next
    // raise.
    for (const auto& [id, handler] : fetchCompleted) ids.push_back(id);
    for (const int id : ids)
        if (const auto it = fetchCompleted.find(id); it != fetchCompleted.end()) {
            // Copied, because a handler that unsubscribes itself erases the map's function while
            // it runs.
            auto handler = it->second;
            handler();
        }
}

AppServices& AppServices::Current() {
    if (!current) current = std::make_unique<ResearchAppServices>();
    return *current;
}

void AppServices::Use(std::unique_ptr<AppServices> services) { current = std::move(services); }
