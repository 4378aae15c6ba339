#pragma once
// ---------------------------------------------------------------------------
// UrlOpener: hands an already checked URL to the system: xdg-open (through
// fork/exec, no shell) on the desktop, a new browser tab in the web build.
// Platform::OpenURL checks the URL and calls it.
// ---------------------------------------------------------------------------
#include <string>

namespace engine {

class UrlOpener {
public:
    // False when the opener could not be started (or the browser blocked
    // the new tab).
    static bool Open(const std::string& url);
};

} // namespace engine
