/*
 * Writes a text report when a fatal signal arrives, using buffers filled beforehand. Install fixes
 * the report path and header and hooks the signals; Note adds to a ring of recent messages;
 * OnFatalSignal writes it all out and lets the process die of the same signal. They share the
 * static `state`, because a signal handler gets no argument of ours and must not allocate. Notes
 * can be taken before Install, as the ring does not depend on it.
 */
#include "engine/platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kHeaderSize = 512;
constexpr int kFrames = 64;

// Everything the handler touches is made before it can run.
struct State {
    char path[kPathSize] = {};
    char header[kHeaderSize] = {};
    char notes[CrashHandler::noteCount][CrashHandler::noteSize] = {};
    std::atomic<std::size_t> written{0};   // notes written so far; the ring index is written % noteCount
    void* frames[kFrames] = {};
    // Same index as kSignals, so Uninstall can give each signal its former action back.
    struct sigaction previous[kSignalCount] = {};
    bool installed = false;
    std::atomic<bool> handling{false};
};
State state;
// After a stack overflow the normal stack has no room for the handler's frame, so the handler
// needs this one.
alignas(16) char alternateStack[64 * 1024];

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Continues after partial writes and gives up on an error, since a dying process has nowhere to
// report it.
void Put(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void PutNumber(int fd, long value) {
    // Enough for a 64-bit long: 19 digits, a sign and the terminator make 21.
    char digits[24];
    char* p = digits + sizeof(digits) - 1;
    *p = '\0';
    const bool negative = value < 0;
    unsigned long u = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    // Digits come out last first, so the text is built backwards from the end of the buffer. The
    // do-while makes 0 print as "0".
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    if (negative) *--p = '-';
    Put(fd, p);
}

void OnFatalSignal(int sig) {
    // A second fault inside the handler goes straight to the default action.
    if (!state.handling.exchange(true)) {
        const int fd = ::open(state.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            Put(fd, "signal: ");
            PutNumber(fd, sig);
            Put(fd, " ");
            Put(fd, SignalName(sig));
            Put(fd, "\n");
            Put(fd, state.header);
            Put(fd, "\nbreadcrumbs:\n");
            const std::size_t written = state.written.load();
            // With 40 notes written and 32 kept, this starts at 8: slots 8 to 31 are printed, then
            // 0 to 7, which is oldest first.
            const std::size_t first = written > CrashHandler::noteCount ? written - CrashHandler::noteCount : 0;
            for (std::size_t i = first; i < written; ++i) {
                Put(fd, state.notes[i % CrashHandler::noteCount]);
                Put(fd, "\n");
            }
            Put(fd, "backtrace:\n");
            // The symbols go straight to the descriptor; backtrace_symbols would call malloc,
            // which may be what crashed.
            const int n = ::backtrace(state.frames, kFrames);
            ::backtrace_symbols_fd(state.frames, n, fd);
            ::fsync(fd);
            ::close(fd);
        }
    }
    // The signal is blocked while its handler runs, so the raise below stays pending and takes the
    // default action once the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    ::raise(sig);
}

void CopyInto(char* out, std::size_t size, std::string_view text) {
    // One byte is kept for the terminator: a 300-byte note in a 256-byte slot keeps its first 255
    // bytes.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

bool CrashHandler::Install(const std::filesystem::path& folder, std::string_view header) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Error("crash reports: cannot create " + folder.string() + ": " + ec.message());
        return false;
    }
    static int installs = 0;   // two calls in one second of one process name two files
    const std::string file = (folder / ("crash-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(installs++) + ".txt"))
                                 .string();
    // Checked here because CopyInto would cut a long path silently and the report would land under
    // another name.
    if (file.size() >= kPathSize) {
        Log::Error("crash reports: the folder's path is too long");
        return false;
    }
    CopyInto(state.path, kPathSize, file);
    CopyInto(state.header, kHeaderSize, header);
    // Hooking again would store OnFatalSignal itself in `previous`, and Uninstall could no longer
    // restore the original actions.
    if (state.installed) return true;

    // backtrace loads its unwinder on first use (which allocates): do it now.
    ::backtrace(state.frames, kFrames);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // Without this flag the handler would run on the normal stack despite sigaltstack.
    action.sa_flags = SA_ONSTACK;
    for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &state.previous[i]);
    state.installed = true;
    return true;
}

void CrashHandler::Uninstall() {
    if (!state.installed) return;
    for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &state.previous[i], nullptr);
    state.installed = false;
}

bool CrashHandler::Installed() { return state.installed; }

void CrashHandler::Note(std::string_view text) {
    const std::size_t i = state.written.load();
    CopyInto(state.notes[i % noteCount], noteSize, text);
    // Raised after the copy, so a signal in between does not count an unfinished note. Load and
    // store are separate steps, so notes must come from one thread at a time.
    state.written.store(i + 1);
}

std::vector<std::string> CrashHandler::Notes() {
    std::vector<std::string> out;
    const std::size_t written = state.written.load();
    for (std::size_t i = written > noteCount ? written - noteCount : 0; i < written; ++i) out.emplace_back(state.notes[i % noteCount]);
    return out;
}

// Resets the count alone; the old text stays in its slots but is no longer listed.
void CrashHandler::ClearNotes() { state.written.store(0); }

// Empty until Install has chosen a name; it stays set after Uninstall.
std::filesystem::path CrashHandler::ReportFile() { return state.path; }

} // namespace engine
