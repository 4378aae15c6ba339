#pragma once
// ---------------------------------------------------------------------------
// CrashHandler: a crash report written when the process dies of a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
//
//   engine::CrashHandler::Install(Platform::DataDir() / "crash-reports", "altuvo 0.1.0");
//   engine::CrashHandler::Note("12.5 [Level] Altuvo_Male");   // main thread
//
// The report is one text file in the folder, named when Install runs
// ("crash-<unix time>-<pid>-<n>.txt"): the signal, the header line, the last
// `noteCount` notes oldest first, then the backtrace. The handler only makes
// async-signal-safe calls (open, write, close, backtrace into a buffer made
// at Install) and allocates nothing; it runs on its own stack so a stack
// overflow is reported too, then it restores the default action and raises
// the signal again, so the process still ends as the signal says.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CrashHandler {
public:
    static constexpr std::size_t noteCount = 32;   // notes kept, the oldest dropped first
    static constexpr std::size_t noteSize = 256;   // bytes of a note, the end cut off

    // Creates the folder and installs the handlers; false (one log line) when
    // the folder cannot be made. A second call only moves the report.
    static bool Install(const std::filesystem::path& folder, std::string_view header);
    // Restores the actions that were there before Install.
    static void Uninstall();
    static bool Installed();

    // Keeps one note in the ring (and drops the oldest when it is full).
    static void Note(std::string_view text);
    // The notes kept, oldest first.
    static std::vector<std::string> Notes();
    static void ClearNotes();

    // The file a crash of this process would write.
    static std::filesystem::path ReportFile();
};

} // namespace engine
