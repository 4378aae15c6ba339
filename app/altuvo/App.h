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
    int ResetProgress();
    // False (with the error on stderr) when the scene of --scene could not be loaded.
    bool LoadFirstScene();
    bool ShouldStop(long frame) const;
    // The end of every run, whatever ended it: END is logged and the lines
    // still due get up to deliverySeconds of real time to reach the server.
    void FinishResearch(bool headless);

public:
    static constexpr double deliverySeconds = 2.0;
    // The first scene and, for a development start (--scene), one frame of it
    // and then that scene, with the development flag set; false when that
    // scene could not be loaded.
    static bool StartScenes(const std::string& developmentScene);
};
