/*
 * Runs the browser as a shell command and collects what it prints. DumpDom and Screenshot only
 * build their own switches; Run finds the browser, gives it a temporary profile folder, reads its
 * output to the end and then removes the folder.
 */
#include "app/server/testing/HeadlessChromium.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace research_testing {

// A non-empty ALTUVO_CHROMIUM wins and is returned without checking that it exists. Otherwise the
// PATH folders are tried in order, with "chromium" before "chromium-browser" in each.
std::filesystem::path HeadlessChromium::Find() {
    if (const char* given = std::getenv("ALTUVO_CHROMIUM"); given && *given) return given;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin:/bin" (13 characters) the first pass ends at 8 and the second at 13; start
    // then becomes 14 and the loop stops.
    while (start <= p.size()) {
        auto end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        const std::filesystem::path dir = p.substr(start, end - start);
        start = end + 1;
        for (const char* name : {"chromium", "chromium-browser"})
            if (!dir.empty() && access((dir / name).c_str(), X_OK) == 0) return dir / name;
    }
    return {};
}

std::optional<std::string> HeadlessChromium::Run(const std::string& arguments) {
    const auto browser = Find();
    if (browser.empty()) return std::nullopt;
    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-chromium-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X's in place, so pattern holds
    // the profile path from here on.
    if (!mkdtemp(pattern.data())) return std::nullopt;
    // Without the background-networking flags the browser keeps trying to
    // reach outside hosts; a fresh profile keeps runs apart.
    std::string command = "'" + browser.string() +
                          "' --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
                          "--disable-component-update --disable-sync --user-data-dir='" + pattern + "'" +
                          (geteuid() == 0 ? " --no-sandbox" : "") + " " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        // pclose waits for the command to exit, so the profile is removed only after that.
        const int status = pclose(pipe);
        std::error_code ec;
        std::filesystem::remove_all(pattern, ec);
        // Output from a failed run is dropped, even if some was read.
        if (status != 0) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> HeadlessChromium::DumpDom(const std::string& url, int budgetMs) {
    return Run("--virtual-time-budget=" + std::to_string(budgetMs) + " --dump-dom '" + url + "'");
}

bool HeadlessChromium::Screenshot(const std::string& url, const std::filesystem::path& png, int width, int height, int budgetMs) {
    std::error_code ec;
    // Removes an earlier picture, so that the existence check at the end cannot be met by a
    // previous run's file.
    std::filesystem::remove(png, ec);
    const auto done = Run("--virtual-time-budget=" + std::to_string(budgetMs) + " --window-size=" + std::to_string(width) + "," +
                          std::to_string(height) + " --screenshot='" + png.string() + "' '" + url + "'");
    return done && std::filesystem::exists(png, ec);
}

} // namespace research_testing
