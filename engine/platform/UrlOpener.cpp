#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

// What the watcher process tells the game, one record at a time.
struct Report {
    int kind = 0;    // kStarted, kNotStarted (value: errno), kExited (value: exit code, or 128 + signal)
    int value = 0;
};
constexpr int kStarted = 1, kNotStarted = 2, kExited = 3;

void Send(int fd, int kind, int value) {
    const Report r{kind, value};
    [[maybe_unused]] const ssize_t n = ::write(fd, &r, sizeof r);
}

bool ReadReport(int fd, Report& r) {
    ssize_t n = 0;
    do {
        n = ::read(fd, &r, sizeof r);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof r);
}

} // namespace

bool UrlOpener::Open(const std::string& url, std::function<void(int)> onFailed) {
    // Everything the children need is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::string argument = url;
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        // The middle process exits at once, so the watcher below is adopted
        // by init and never becomes our zombie.
        const pid_t watcher = ::fork();
        if (watcher < 0) {
            Send(report[1], kNotStarted, errno);
            ::_exit(1);
        }
        if (watcher > 0) ::_exit(0);
        ::setsid();
        // The watcher starts xdg-open, says whether that worked, then waits
        // for it and reports how it ended.
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) {
            Send(report[1], kNotStarted, errno);
            ::_exit(1);
        }
        const pid_t opener = ::fork();
        if (opener < 0) {
            Send(report[1], kNotStarted, errno);
            ::_exit(1);
        }
        if (opener == 0) {
            ::close(started[0]);
            ::close(report[1]);
            const int devNull = ::open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                ::dup2(devNull, STDIN_FILENO);
                if (devNull != STDIN_FILENO) ::close(devNull);
            }
            ::execvp(program, argv);
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(started[1], &error, sizeof error);
            ::_exit(127);
        }
        ::close(started[1]);
        int error = 0;
        ssize_t n = 0;
        do {
            n = ::read(started[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
        ::close(started[0]);
        if (n != 0) {
            Send(report[1], kNotStarted, n > 0 ? error : 0);
            int ignored = 0;
            ::waitpid(opener, &ignored, 0);
            ::_exit(1);
        }
        Send(report[1], kStarted, 0);
        int status = 0;
        while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
        Send(report[1], kExited, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
        ::_exit(0);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Report first;
    if (!ReadReport(report[0], first) || first.kind != kStarted) {
        ::close(report[0]);
        const bool known = first.kind == kNotStarted && first.value != 0;
        Log::Warning(std::string("platform: could not start xdg-open: ") + (known ? std::strerror(first.value) : "no report"));
        return false;
    }
    // How the opener ends comes later: Poll reads it without waiting.
    ::fcntl(report[0], F_SETFL, ::fcntl(report[0], F_GETFL) | O_NONBLOCK);
    pending.push_back({report[0], url, std::move(onFailed)});
    return true;
}

void UrlOpener::Poll() {
    for (std::size_t i = 0; i < pending.size();) {
        Report r;
        ssize_t n = 0;
        do {
            n = ::read(pending[i].fd, &r, sizeof r);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ++i;
            continue;
        }
        // An exit report, or the pipe closed without one (the watcher was killed).
        Waiting done = std::move(pending[i]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        ::close(done.fd);
        const int code = n == static_cast<ssize_t>(sizeof r) && r.kind == kExited ? r.value : -1;
        if (code != 0) {
            Log::Warning("platform: xdg-open could not open the link (exit " + std::to_string(code) + ")");
            if (done.onFailed) done.onFailed(code);
        }
    }
}

void UrlOpener::Forget() {
    for (const Waiting& w : pending) ::close(w.fd);
    pending.clear();
}

} // namespace engine
