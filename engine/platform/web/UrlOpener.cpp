// Links open in a new tab. A tab opened outside a user gesture may be
// blocked; the page then opens it on the player's next tap or click.
#include "engine/platform/UrlOpener.h"

#include <emscripten/emscripten.h>

#include "engine/core/Log.h"

namespace {
EM_JS(int, altuvo_open_tab, (const char* address), {
    var url = UTF8ToString(address);
    var tab = window.open(url, '_blank', 'noopener,noreferrer');
    if (tab) return 1;
    var later = function () {
        window.removeEventListener('pointerup', later, true);
        window.open(url, '_blank', 'noopener,noreferrer');
    };
    window.addEventListener('pointerup', later, true);
    return 0;
});
}

namespace engine {

// The browser says nothing of how a tab fared: no failure is reported.
bool UrlOpener::Open(const std::string& url, std::function<void(int)> /*onFailed*/) {
    if (altuvo_open_tab(url.c_str())) return true;
    Log::Info("platform: the browser held the new tab back; it opens on the next tap");
    return true;
}

void UrlOpener::Poll() {}

void UrlOpener::Forget() { pending.clear(); }

} // namespace engine
