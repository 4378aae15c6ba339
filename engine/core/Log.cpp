/*
 * Drops messages below the minimum level, then hands the rest to the sink if one is set, or else
 * to stderr, with one mutex guarding both output and sink changes.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex mutex;
Log::Sink sink;

const char* LevelName(Log::Level level) {
    switch (level) {
    case Log::Level::Debug: return "debug";
    case Log::Level::Info: return "info";
    case Log::Level::Warning: return "warning";
    case Log::Level::Error: return "error";
    }
    return "?";
}
} // namespace

void Log::Write(Level level, std::string_view message) {
    if (static_cast<int>(level) < static_cast<int>(minimumLevel)) return;
    std::lock_guard lock(mutex);
    if (sink) {
        // The sink runs with the mutex held, so it must not call Write or SetSink itself.
        sink(level, message);
        return;
    }
    // A string_view need not end in a null character, so the length is passed explicitly.
    std::fprintf(stderr, "[altuvo %s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink newSink) {
    std::lock_guard lock(mutex);
    Sink old = std::move(sink);
    sink = std::move(newSink);
    return old;
}

} // namespace engine
