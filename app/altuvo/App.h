#pragma once
// ---------------------------------------------------------------------------
// App: puts the engine together for one run of the game: settings, data
// folder, preferences store, component types, frame services, the first
// scene, and the frame loop (headless or in a window).
// ---------------------------------------------------------------------------
#include "app/altuvo/CommandLine.h"

class App {
public:
    explicit App(CommandLine options) : opts(std::move(options)) {}
    // Runs to the end; returns the process exit code.
    int Run();

    // The first scene: it holds the objects that live for the whole run.
    static constexpr const char* kFirstScene = "Start";

private:
    CommandLine opts;
    bool Prepare();            // settings, folders, store, components
    int RunHeadless();
    int RunWindow();
    int PrefsList();
    void LoadFirstScene();
    bool ShouldStop(long frame) const;
};
