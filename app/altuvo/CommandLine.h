#pragma once
// ---------------------------------------------------------------------------
// CommandLine: the options of the altuvo executable.
//
//   altuvo [--headless] [--frames N] [--seconds S] [--dt SECONDS]
//          [--data-dir DIR] [--settings FILE] [--content-dir DIR]
//          [--scene NAME] [--editor] [--size WxH] [--script FILE]
//          [--screenshot FILE] [--safe-insets L,T,R,B]
//   altuvo [--data-dir DIR] prefs list
//   altuvo [--data-dir DIR] reset-progress
//   altuvo --version | --help
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool editor = false;
    bool showVersion = false;
    bool showHelp = false;
    std::optional<long> frames;        // stop after this many frames
    std::optional<double> seconds;     // stop after this much game time
    std::optional<float> dt;           // fixed frame time (headless default 1/60)
    std::string dataDir;
    std::string settingsFile;
    std::string contentDir;
    std::string scene;                 // load this scene after the first one
    std::string script;                // scripted input file
    std::string screenshot;            // PNG of the last frame
    int width = 1280;
    int height = 720;
    std::vector<float> safeInsets;     // left, top, right, bottom pixels of a phone's safe area; empty: none
    std::vector<std::string> command;  // {"prefs", "list"} or {"reset-progress"}

    // Parses argv; on a bad option returns nullopt and fills error.
    static std::optional<CommandLine> Parse(int argc, const char* const* argv, std::string& error);
    static const char* Usage();
};
