/*
 * Answers what the program asks of its host: where to keep data, which language and system it runs
 * on, which installation this is, and how to open a URL or quit. The data folder and installation
 * id are worked out on first use and cached in file-level variables, which SetDataDir resets
 * together. InstallationId depends on DataDir for its folder, and MachineId falls back to
 * InstallationId. Device queries read environment variables, uname and small system files, and
 * leave out what they cannot find.
 */
#include "engine/platform/Platform.h"

#include <utility>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/platform/UrlOpener.h"

#ifndef ALTUVO_VERSION
#define ALTUVO_VERSION "0.0.0"
#endif

namespace engine {

namespace {

std::filesystem::path chosenDataDir;   // empty: the default
std::filesystem::path dataDir;         // resolved; empty until first use
bool dataDirReady = false;
std::string installationId;            // cached; empty until first use

constexpr std::size_t idBytes = 16;    // 128 bits
constexpr const char* idFileName = "installation-id";

// Text made of blanks alone gives an empty string. For "  a b \n" the first index is 2 and the
// last 4, so 3 characters are kept.
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Reads at most `limit` bytes and drops the rest silently. A file that cannot be opened gives
// nullopt, an empty one an empty string, so callers can tell them apart.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t limit = 4096) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit puts the stream in a failed state, but gcount still holds the
    // bytes read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::filesystem::path DefaultDataDir() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "altuvo";
    // An empty HOME counts as unset; the last resort is a folder under the current directory.
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/altuvo";
    return std::filesystem::current_path() / "altuvo-data";
}

// --- Installation id ---------------------------------------------------------

bool IsValidId(const std::string& id) {
    // 16 bytes make 32 hex digits. Capitals are refused below, since NewId writes lower case.
    if (id.size() != idBytes * 2) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewId() {
    std::array<unsigned char, idBytes> bytes{};
    bool filled = false;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            // End of file or a real error leaves `filled` false, which selects the fallback below.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        filled = got == bytes.size();
        ::close(fd);
    }
    if (!filled) {
        std::random_device device;
        // Replaces all bytes, including those a partial read had delivered.
        for (auto& b : bytes) b = static_cast<unsigned char>(device() & 0xFF);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // High half first: byte 0xa7 gives 10, 'a', then 7, '7'.
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

std::optional<std::string> ReadId(const std::filesystem::path& file) {
    // An id and its newline take 33 bytes, so the limit leaves room for stray blanks, and a much
    // larger file is not read whole.
    const auto text = ReadSmallFile(file, 256);
    if (!text) return std::nullopt;
    std::string id = Trim(*text);
    if (!IsValidId(id)) return std::nullopt;
    return id;
}

bool WriteWholeFile(const std::filesystem::path& file, const std::string& text) {
    // Truncates in place, so a reader could see half a file; StoreNewId therefore calls this on a
    // temporary name.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    // Closed after a failure as well, to free the descriptor. An error here counts because some
    // file systems report a failed write this late.
    if (::close(fd) != 0) ok = false;
    return ok;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file appears whole or not at all: written beside, then linked or
// renamed into place. Linking fails when another process got there first, in
// which case that process's id is the installation's.
std::string StoreNewId(const std::filesystem::path& folder, bool replacing) {
    const auto file = folder / idFileName;
    std::string fresh = NewId();
    // In the same folder because neither link nor rename crosses file systems; the pid keeps two
    // processes starting together apart.
    const auto temp = folder / (std::string(idFileName) + ".tmp-" + std::to_string(::getpid()));
    if (!WriteWholeFile(temp, fresh + "\n")) {
        ::unlink(temp.c_str());
        Log::Error("platform: cannot write " + file.string() + "; the installation id lasts for this run only");
        return fresh;
    }
    bool placed = false;
    if (!replacing) {
        // Unlike rename, link fails when the name exists, so of several processes starting at once
        // the first one wins.
        if (::link(temp.c_str(), file.c_str()) == 0) {
            placed = true;
        } else if (errno == EEXIST) {
            // If the existing file holds no valid id, control falls through to the rename, which
            // replaces it.
            if (auto other = ReadId(file)) {
                ::unlink(temp.c_str());
                return *other;
            }
        }
        // Other link errors (a file system without hard links) fall back to rename.
    }
    // The linked file has two names now; removing the temporary one leaves the id file in place.
    if (placed) {
        ::unlink(temp.c_str());
    } else if (::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        Log::Error("platform: cannot write " + file.string() + "; the installation id lasts for this run only");
        return fresh;
    }
    SyncFolder(folder);
    return fresh;
}

// --- Locale and system description -------------------------------------------

std::string LanguageOf(const std::string& locale) {
    // The C and POSIX locales, also in forms such as "C.UTF-8", name no language.
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0 || locale.rfind("C@", 0) == 0) return {};
    std::string code;
    std::size_t i = 0;
    for (; i < locale.size(); ++i) {
        const char c = locale[i];
        // Setting bit 0x20 turns an ASCII capital into lower case: 'D' (0x44) becomes 'd' (0x64).
        // "de_DE.UTF-8" stops at '_' with "de".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) code += static_cast<char>(c | 0x20);
        else break;
    }
    // The letters must end at a locale separator or at the end of the text, so "en1" is rejected
    // rather than read as "en".
    if (i < locale.size() && std::strchr("_.@-", locale[i]) == nullptr) return {};
    if (code.size() < 2 || code.size() > 3) return {};
    return code;
}

std::string OsReleasePrettyName() {
    // The first file that can be read decides, even if it has no PRETTY_NAME line; the second is
    // for systems without the first.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const auto text = ReadSmallFile(path, 16384);
        if (!text) continue;
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            // 12 is the length of "PRETTY_NAME=".
            std::string value = Trim(line.substr(12));
            // Quotes come off as a matching pair; the size check keeps a lone quote from counting
            // as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            std::string out;
            for (std::size_t k = 0; k < value.size(); ++k) {
                // Drops the backslash of an escape and keeps the character after it, so a\"b
                // becomes a"b. A backslash at the very end stays.
                if (value[k] == '\\' && k + 1 < value.size()) ++k;
                out += value[k];
            }
            return out;
        }
        return {};
    }
    return {};
}

// --- Opening URLs -------------------------------------------------------------

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    // Lowers the text but not the prefix, so the prefix has to be given in lower case.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
        if (c != prefix[i]) return false;
    }
    return true;
}

// xdg-open is itself a shell script that hands the URL to other programs, so
// only characters that may stand in a URL get through: no spaces, quotes,
// backslashes, control or non-ASCII characters.
bool IsOpenableUrl(const std::string& url) {
    if (url.size() > 8192) return false;
    const bool mail = StartsWithNoCase(url, "mailto:");
    std::size_t rest = 0;
    if (mail) rest = 7;
    else if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return false;
    if (url.size() == rest) return false;
    if (!mail && url[rest] == '/') return false;   // a host must follow "//"
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::strchr("\"<>\\^`{|}", ch) != nullptr) return false;
    }
    return true;
}

} // namespace

// --- Folders ---------------------------------------------------------------------

void Platform::SetDataDir(const std::filesystem::path& dir) {
    // The cached folder and id belong to the old choice, so both are dropped and worked out again
    // on next use. An empty path brings back the default.
    chosenDataDir = dir;
    dataDir.clear();
    dataDirReady = false;
    installationId.clear();
}

const std::filesystem::path& Platform::DataDir() {
    // Resolved once, so later changes to the environment do not move the folder in mid-run.
    if (dataDir.empty()) dataDir = chosenDataDir.empty() ? DefaultDataDir() : chosenDataDir;
    if (!dataDirReady) {
        std::error_code error;
        std::filesystem::create_directories(dataDir, error);
        if (error) Log::Error("platform: cannot create the data folder " + dataDir.string() + ": " + error.message());
        // Tried once: a folder that cannot be made is reported, not retried every call.
        dataDirReady = true;
    }
    return dataDir;
}

// --- Device ------------------------------------------------------------------------

std::string Platform::LanguageCode() {
    // In the order POSIX gives them. The first non-empty one decides even when it names no
    // language: LC_ALL=C with LANG=de_DE gives an empty code.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return LanguageOf(value);
    }
    return {};
}

std::string Platform::DeviceModel() {
    utsname system{};
    std::string machine = ::uname(&system) == 0 ? system.machine : "unknown";
    const auto product = ReadSmallFile("/sys/class/dmi/id/product_name", 256);
    // A missing, unreadable or blank product name leaves the machine type alone, without a
    // trailing space.
    const std::string name = product ? Trim(*product) : std::string();
    return name.empty() ? machine : machine + " " + name;
}

std::string Platform::OperatingSystem() {
    utsname system{};
    std::string os = ::uname(&system) == 0 ? std::string(system.sysname) + " " + system.release : "unknown";
    const std::string pretty = OsReleasePrettyName();
    return pretty.empty() ? os : os + " (" + pretty + ")";
}

std::string Platform::InstallationId() {
    if (!installationId.empty()) return installationId;
    const auto& folder = DataDir();
    const auto file = folder / idFileName;
    if (auto id = ReadId(file)) return installationId = *id;

    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing and is replaced
    // by rename, where link would fail with EEXIST.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file, error));
    if (exists) Log::Warning("platform: " + file.string() + " was empty or damaged; a new installation id replaces it");
    // Cached even when storing failed, so the id stays the same for the rest of the run.
    installationId = StoreNewId(folder, exists);
    return installationId;
}

std::string Platform::VersionString() { return ALTUVO_VERSION; }

// Android compilers define __linux__ as well, so the Android test has to come before the Linux
// one.
Platform::Kind Platform::CurrentKind() {
#if defined(__ANDROID__)
    return Kind::Android;
#elif defined(__EMSCRIPTEN__)
    return Kind::Browser;
#elif defined(__linux__)
    return Kind::LinuxDesktop;
#else
    return Kind::OtherDesktop;
#endif
}

std::string Platform::MachineId() {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id)) {
            while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
            // A missing file or a blank first line moves on to the next path, and finally to the
            // installation id.
            if (!id.empty()) return id;
        }
    }
    return InstallationId();
}

// --- Application ---------------------------------------------------------------------

bool Platform::OpenURL(const std::string& url, std::function<void(int)> onFailed) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("platform: refused to open a URL that is not a plain http, https or mailto address");
        // A refused URL is reported by the return value alone; onFailed is not called.
        return false;
    }
    return UrlOpener::Open(url, std::move(onFailed));
}

void Platform::PollOpenedUrls() { UrlOpener::Poll(); }

// Sets a flag and returns, so the caller's remaining code still runs.
void Platform::Quit() { Loop::quitRequested = true; }

} // namespace engine
