/*
 * Turns the command line into options in one pass from left to right: flags set a field, options
 * with a value take the next word, and words that are no option collect as the command. Numbers go
 * through Number and a range check before they are stored. Parse stops at the first bad word,
 * fills error and returns nullopt, so a caller gets a complete set of options or none. The command
 * is judged after the loop, so options may stand before or after it.
 */
#include "app/altuvo/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "engine/core/DecimalText.h"

namespace {
// Succeeds only when the whole text is used up. For a whole number, "12" passes, while "12a"
// leaves p before end and an empty text gives an error code.
template <class T> bool Number(const char* s, T& out) {
    const char* end = s + std::strlen(s);
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) r = engine::DecimalText::Parse(s, end, out);
    else r = std::from_chars(s, end, out);
    const auto [p, ec] = r;
    return ec == std::errc() && p == end;
}
} // namespace

const char* CommandLine::Usage() {
    return "usage: altuvo [--headless] [--frames N] [--seconds S] [--dt SECONDS] [--data-dir DIR]\n"
           "              [--settings FILE] [--content-dir DIR] [--scene NAME] [--editor]\n"
           "              [--size WxH] [--script FILE] [--screenshot FILE] [--safe-insets L,T,R,B]\n"
           "       altuvo [--data-dir DIR] prefs list\n"
           "       altuvo [--data-dir DIR] reset-progress   (the research backlog is kept)\n"
           "       altuvo --version\n";
}

std::optional<CommandLine> CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own i, so a word taken as a value is not read again as an option. It
        // is taken whatever it looks like: in "--seconds -1" the -1 gets through here and is
        // refused by the range check.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--headless") c.headless = true;
        else if (a == "--editor") c.editor = true;
        else if (a == "--version") c.showVersion = true;
        else if (a == "--help" || a == "-h") c.showHelp = true;
        else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            if (!Number(v, n) || n < 0) { error = "--frames needs a whole number"; return std::nullopt; }
            c.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!Number(v, s) || s < 0) { error = "--seconds needs a number of seconds"; return std::nullopt; }
            c.seconds = s;
        } else if (a == "--dt") {
            float d = 0;
            if (!value(v)) return std::nullopt;
            if (!Number(v, d) || d <= 0 || d > 1) { error = "--dt needs a frame time in (0, 1] seconds"; return std::nullopt; }
            c.dt = d;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            const std::string s = v;
            const auto x = s.find('x');
            int w = 0, h = 0;
            // For "1280x720" x is 4, which gives w 1280 and h 720. "1280x720x2" fails, because
            // Number refuses "720x2".
            if (x == std::string::npos || !Number(s.substr(0, x).c_str(), w) || !Number(s.substr(x + 1).c_str(), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--size needs WIDTHxHEIGHT, e.g. 1280x720";
                return std::nullopt;
            }
            c.width = w;
            c.height = h;
        } else if (a == "--safe-insets") {
            if (!value(v)) return std::nullopt;
            std::vector<float> in;
            std::string s = v;
            std::size_t start = 0;
            bool good = true;
            // The <= lets an empty last part be read and refused: "0,60,0," fails at its fourth
            // part. In "0,60,0,40" the last search finds no comma, so comma becomes 9 and start
            // 10, which ends the loop.
            while (good && start <= s.size()) {
                const std::size_t comma = std::min(s.find(',', start), s.size());
                int n = 0;
                good = Number(s.substr(start, comma - start).c_str(), n) && n >= 0 && n <= 4096;
                in.push_back(static_cast<float>(n));
                start = comma + 1;
            }
            if (!good || in.size() != 4) {
                error = "--safe-insets needs four pixel counts LEFT,TOP,RIGHT,BOTTOM, e.g. 0,60,0,40";
                return std::nullopt;
            }
            c.safeInsets = in;
        } else if (a == "--data-dir") { if (!value(v)) return std::nullopt; c.dataDir = v; }
        else if (a == "--settings") { if (!value(v)) return std::nullopt; c.settingsFile = v; }
        else if (a == "--content-dir") { if (!value(v)) return std::nullopt; c.contentDir = v; }
        else if (a == "--scene") { if (!value(v)) return std::nullopt; c.scene = v; }
        else if (a == "--script") { if (!value(v)) return std::nullopt; c.script = v; }
        else if (a == "--screenshot") { if (!value(v)) return std::nullopt; c.screenshot = v; }
        else if (a.rfind("--", 0) == 0) { error = "unknown option " + a; return std::nullopt; }
        else c.command.push_back(a);
    }
    // An empty command is valid and means a game run. A word with a single dash, such as "-x",
    // also lands in command and is refused here.
    const bool prefsList = c.command.size() == 2 && c.command[0] == "prefs" && c.command[1] == "list";
    const bool resetProgress = c.command.size() == 1 && c.command[0] == "reset-progress";
    if (!c.command.empty() && !prefsList && !resetProgress) {
        error = "unknown command";
        for (auto& w : c.command) error += " " + w;
        return std::nullopt;
    }
    return c;
}
