#pragma once
// ---------------------------------------------------------------------------
// UrlOpener: hands an already checked URL to the system: xdg-open (through
// fork/exec, no shell) on the desktop, a new browser tab in the web build.
// Platform::OpenURL checks the URL and calls it.
//
// On the desktop a detached watcher process (adopted by init, so never our
// zombie) starts xdg-open and reports through a pipe, first whether it
// started, later how it exited: an opener that starts but finds no handler
// exits non-zero. Poll(), called once a frame by whoever shows links, reads
// the pipes without waiting and calls onFailed(exit code) for such openers
// (-1 when the watcher vanished without a report).
// ---------------------------------------------------------------------------
#include <functional>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // False when the opener could not be started (or the browser blocked
    // the new tab); onFailed is then not called.
    static bool Open(const std::string& url, std::function<void(int exitCode)> onFailed = {});
    static void Poll();
    // Openers started and not yet reported on.
    static std::size_t Pending() { return pending.size(); }
    // Stops listening to every pending opener (no callbacks).
    static void Forget();

private:
    struct Waiting {
        int fd = -1;
        std::string url;
        std::function<void(int)> onFailed;
    };
    static inline std::vector<Waiting> pending;
};

} // namespace engine
