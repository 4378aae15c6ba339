#pragma once
// ---------------------------------------------------------------------------
// HeadlessChromium: Debian's chromium run headless on one address, for the
// dashboard's tests: the page's DOM once its scripts have run, or a PNG
// screenshot. The browser comes from $ALTUVO_CHROMIUM or the PATH;
// --no-sandbox is passed only when running as root (the browser refuses to
// start as root otherwise).
// ---------------------------------------------------------------------------
#include <filesystem>
#include <optional>
#include <string>

namespace research_testing {

class HeadlessChromium {
public:
    // The browser, or empty when none is installed.
    static std::filesystem::path Find();

    // The DOM after the page's scripts had `budgetMs` of virtual time.
    static std::optional<std::string> DumpDom(const std::string& url, int budgetMs = 8000);

    // Writes a screenshot of the page at width x height; false on failure.
    static bool Screenshot(const std::string& url, const std::filesystem::path& png, int width = 1280, int height = 1500,
                           int budgetMs = 8000);

private:
    static std::optional<std::string> Run(const std::string& arguments);
};

} // namespace research_testing
