#pragma once
// ---------------------------------------------------------------------------
// Platform: device and application services.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <string>

namespace engine {

class Platform {
public:
    // --- Folders -----------------------------------------------------------
    // The data folder: --data-dir, else $XDG_DATA_HOME/altuvo, else
    // ~/.local/share/altuvo. Created on first use.
    static void SetDataDir(const std::filesystem::path& dir);
    static const std::filesystem::path& DataDir();

    // --- Device ------------------------------------------------------------
    // Two-letter language code of the locale (LC_ALL, LC_MESSAGES, LANG);
    // "" when none is set or it is "C"/"POSIX".
    static std::string LanguageCode();
    static std::string DeviceModel();          // e.g. "x86_64 PC"
    static std::string OperatingSystem();      // e.g. "Linux 6.1.0 (Debian GNU/Linux 12)"
    // Random per-installation identifier, stored in the data folder; never
    // empty, never derived from hardware.
    static std::string InstallationId();
    static std::string VersionString();        // the app's version

    // --- Application ------------------------------------------------------
    static inline bool isEditor = false;       // development run (--editor)
    static inline bool isMobile = false;
    // Opens a URL with xdg-open through fork/exec (no shell); only http(s)
    // and mailto URLs are opened. False when it could not be started.
    static bool OpenURL(const std::string& url);
    static void Quit();                        // ends the loop after this frame
};

} // namespace engine
