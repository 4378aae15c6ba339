/*
 * Installs a log sink that writes each line, stamped and flushed, to a file, and puts the default
 * back on destruction. One mutex guards the file handle between logging threads and Reopen. The
 * object must outlive its use as sink, since the sink captures this.
 */
#include "app/server/ServerLogFile.h"

#include <chrono>
#include <ctime>
#include <string>

#include "engine/core/Log.h"

namespace {
const char* LevelName(engine::Log::Level level) {
    switch (level) {
    case engine::Log::Level::Debug: return "debug";
    case engine::Log::Level::Info: return "info";
    case engine::Log::Level::Warning: return "warning";
    case engine::Log::Level::Error: return "error";
    }
    return "?";
}
} // namespace

ServerLogFile::~ServerLogFile() {
    // The sink goes first, before the file it writes to is closed.
    if (installed) engine::Log::SetSink({});
    std::lock_guard guard(lock);
    if (out) std::fclose(out);
    out = nullptr;
}

bool ServerLogFile::Open(const std::filesystem::path& file) {
    {
        std::lock_guard guard(lock);
        path = file;
        out = std::fopen(file.c_str(), "a");
    }
    if (!out) {
        engine::Log::Error("research server: cannot open the log file " + file.string());
        return false;
    }
    engine::Log::SetSink([this](engine::Log::Level level, std::string_view line) {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        std::lock_guard guard(lock);
        if (!out) return;
        // The precision bounds the text, because a string_view need not end in a null character.
        std::fprintf(out, "%s %s %.*s\n", stamp, LevelName(level), static_cast<int>(line.size()), line.data());
        std::fflush(out);
    });
    installed = true;
    return true;
}

void ServerLogFile::Reopen() {
    bool ok = false;
    {
        std::lock_guard guard(lock);
        if (path.empty()) return;
        // The new file is opened before the old one is closed, so a failure leaves the old one in
        // use.
        if (std::FILE* next = std::fopen(path.c_str(), "a")) {
            if (out) std::fclose(out);
            out = next;
            ok = true;
        }
    }
    // Logged after the lock is released: the sink takes the same mutex, which one thread cannot
    // lock twice.
    if (ok) engine::Log::Info("research server: log file reopened");
    else engine::Log::Error("research server: cannot reopen the log file; going on with the old one");
}
