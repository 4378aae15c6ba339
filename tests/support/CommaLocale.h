#pragma once
// A locale that writes a comma as the decimal separator, for tests that
// check a record stays locale-free: the system's Italian or German locale,
// or an Italian one built with localedef into `folder` when the system has
// none. False (and the C locale) when none can be had.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline bool UseCommaLocale(const std::filesystem::path& folder) {
    auto commas = [] {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        return std::string(probe) == "1,5";
    };
    if ((std::setlocale(LC_ALL, "it_IT.UTF-8") || std::setlocale(LC_ALL, "de_DE.UTF-8")) && commas()) return true;
    std::filesystem::create_directories(folder);
    const std::string build = "localedef -i it_IT -f UTF-8 '" + (folder / "it_IT.utf8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) == 0) {
        setenv("LOCPATH", folder.c_str(), 1);
        if (std::setlocale(LC_ALL, "it_IT.UTF-8") && commas()) return true;
    }
    std::setlocale(LC_ALL, "C");
    return false;
}
