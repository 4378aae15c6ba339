#pragma once
// ---------------------------------------------------------------------------
// Log: one line per message on stderr, with a level. Tests can capture lines
// through a sink. Never pass a secret to it.
// ---------------------------------------------------------------------------
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Log {
public:
    enum class Level : int { Debug = 0, Info = 1, Warning = 2, Error = 3 };

    static void Debug(std::string_view message) { Write(Level::Debug, message); }
    static void Info(std::string_view message) { Write(Level::Info, message); }
    static void Warning(std::string_view message) { Write(Level::Warning, message); }
    static void Error(std::string_view message) { Write(Level::Error, message); }
    static void Write(Level level, std::string_view message);

    // A sink receives every line (after the level filter); returns the
    // previous sink. An empty sink restores stderr.
    using Sink = std::function<void(Level, std::string_view)>;
    static Sink SetSink(Sink sink);

    static inline Level minimumLevel = Level::Info;
};

} // namespace engine
