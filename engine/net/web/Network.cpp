// In the browser the network is what the page's navigator says.
#include "engine/net/Network.h"

#include <emscripten/emscripten.h>

namespace {
EM_JS(int, altuvo_navigator_online, (), { return (typeof navigator === 'undefined' || navigator.onLine) ? 1 : 0; });
}

namespace engine {

bool Network::IsReachable() {
    if (overrideReachable) return *overrideReachable;
    return altuvo_navigator_online() != 0;
}

} // namespace engine
