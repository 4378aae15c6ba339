#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
void WriteErrno(int fd) {
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(fd, &error, sizeof error);
}
} // namespace

bool UrlOpener::Open(const std::string& url) {
    // Everything the children need is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::string argument = url;
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};

    // The pipe closes on a successful exec and carries errno when it fails.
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
        // The middle process exits at once, so the opener is adopted by init
        // and never becomes our zombie.
        const pid_t opener = ::fork();
        if (opener < 0) {
            WriteErrno(report[1]);
            ::_exit(1);
        }
        if (opener > 0) ::_exit(0);
        ::setsid();
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            if (devNull != STDIN_FILENO) ::close(devNull);
        }
        ::execvp(program, argv);
        WriteErrno(report[1]);
        ::_exit(127);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n != 0) {
        Log::Warning(std::string("platform: could not start xdg-open: ") + (n > 0 ? std::strerror(error) : "no report"));
        return false;
    }
    return true;
}

} // namespace engine
