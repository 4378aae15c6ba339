/*
 * Swaps in new file contents, or moves a bad file out of the way, by renaming within one folder.
 * Replace makes the data durable before the rename and the folder entry after it. Its error paths
 * end in Fail, which reads errno, so cleanup has to preserve that value.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

// Tells apart temporary files of calls within one process; the pid in the name tells processes
// apart.
std::atomic<unsigned> counter{0};

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool AtomicFile::Replace(const std::filesystem::path& file, std::string_view data, std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    const std::filesystem::path temp =
        folder / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter.fetch_add(1)));
    // O_EXCL refuses a name already in use. The rename keeps this file's mode, so the target ends
    // up readable by its owner alone.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(error, "cannot create " + temp.string());
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close and unlink may overwrite errno, which Fail still needs.
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return Fail(error, "cannot write " + temp.string());
        }
        done += static_cast<std::size_t>(n);
    }
    // Has to come before the rename; otherwise the new name could reach the disk ahead of its
    // data.
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return Fail(error, "cannot flush " + temp.string());
    }
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return Fail(error, "cannot close " + temp.string());
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return Fail(error, "cannot replace " + file.string());
    }
    SyncFolder(folder);
    return true;
}

std::filesystem::path AtomicFile::MoveAside(const std::filesystem::path& file, const std::string& tag) {
    std::filesystem::path target = file;
    target += "." + tag + "-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // A taken name gets "-1", then "-2" and so on, up to "-999".
    for (int n = 1; std::filesystem::exists(target) && n < 1000; ++n) {
        target = file;
        target += "." + tag + "-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) return {};
    SyncFolder(file.parent_path());
    return target;
}

} // namespace engine
