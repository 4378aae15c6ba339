#pragma once
// ---------------------------------------------------------------------------
// Platform: device and application services. Called from the main thread.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class Platform {
public:
    // --- Folders -----------------------------------------------------------
    // The data folder: --data-dir, else $XDG_DATA_HOME/altuvo, else
    // ~/.local/share/altuvo. Created on first use. Setting it (an empty path
    // returns to the default) also forgets the cached installation id, so
    // the next call reads it from the new folder.
    static void SetDataDir(const std::filesystem::path& dir);
    static const std::filesystem::path& DataDir();

    // --- Device ------------------------------------------------------------
    // Language code of the locale: the first non-empty one of LC_ALL,
    // LC_MESSAGES and LANG decides ("it_IT.UTF-8" gives "it"); "" when none
    // is set, it is "C"/"POSIX", or it does not start with a language code.
    static std::string LanguageCode();
    static std::string DeviceModel();          // e.g. "x86_64 PC"
    static std::string OperatingSystem();      // e.g. "Linux 6.1.0 (Debian GNU/Linux 12)"
    // Random per-installation identifier (32 lowercase hex digits), stored
    // in DataDir()/installation-id; never empty, never derived from
    // hardware. An empty or damaged file is replaced with one log line; when
    // the folder cannot be written the id lives for this run only.
    static std::string InstallationId();
    static std::string VersionString();        // the app's version
    // The system's own machine identifier (/etc/machine-id, else
    // /var/lib/dbus/machine-id), trimmed; the installation id when the
    // system has none. Raw hardware-bound data: hash it before it goes
    // anywhere (see SystemUtility).
    static std::string MachineId();

    // --- Application ------------------------------------------------------
    static inline bool isEditor = false;       // development run (--editor)
    static inline bool isMobile = false;
    // What the program was built for; decided at build time.
    enum class Kind : int { Android = 0, LinuxDesktop = 1, Browser = 2, OtherDesktop = 3 };
    static Kind CurrentKind();
    // Opens a URL with xdg-open through fork/exec (no shell), or in a new
    // tab in the web build (UrlOpener); only http(s) and mailto URLs made of
    // printable URL characters are opened. False when refused or when
    // xdg-open could not be started. Leaves no child process to reap.
    // An opener that starts but then exits with an error (no handler for
    // the address) calls onFailed(exit code) from a later PollOpenedUrls.
    static bool OpenURL(const std::string& url, std::function<void(int exitCode)> onFailed = {});
    // Reads without waiting how the started openers ended; call once a frame.
    static void PollOpenedUrls();
    static void Quit();                        // ends the loop after this frame
};

} // namespace engine
