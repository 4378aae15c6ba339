#include "engine/net/Network.h"

#include <chrono>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {
bool AskTheSystem() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* a = list; a && !reachable; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}
} // namespace

bool Network::IsReachable() {
    if (overrideReachable) return *overrideReachable;
    // Callers ask every frame; the interface list is asked at most once a
    // second (it is a system call walking every interface).
    using clock = std::chrono::steady_clock;
    static clock::time_point askedAt{};
    static bool answer = false;
    const auto now = clock::now();
    if (askedAt == clock::time_point{} || now - askedAt >= std::chrono::seconds(1)) {
        answer = AskTheSystem();
        askedAt = now;
    }
    return answer;
}

} // namespace engine
