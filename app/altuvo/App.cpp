#include "app/altuvo/App.h"

#include <cstdio>
#include <cstdlib>

#include "app/altuvo/Services.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/FrameDriver.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

int App::Run() {
    if (opts.showVersion) {
        std::printf("altuvo %s\n", engine::Platform::VersionString().c_str());
        return 0;
    }
    if (!Prepare()) return 1;
    if (!opts.command.empty()) return PrefsList();
    const int code = opts.headless ? RunHeadless() : RunWindow();
    engine::Loop::Shutdown();
    Services::Shutdown();
    engine::Prefs::Close();
    return code;
}

bool App::Prepare() {
    if (!opts.contentDir.empty()) engine::Resources::SetRoot(opts.contentDir);
    if (!opts.dataDir.empty()) engine::Platform::SetDataDir(opts.dataDir);
    engine::Platform::isEditor = opts.editor;

    // Deployment values: the file given, or the default one shipped with the
    // content; environment overrides apply either way.
    const std::filesystem::path settings =
        opts.settingsFile.empty() ? engine::Resources::Root() / "settings" / "altuvo.ini" : std::filesystem::path(opts.settingsFile);
    if (!engine::Settings::Load(settings) && !opts.settingsFile.empty()) return false;

    engine::Prefs::Open(engine::Platform::DataDir() / "prefs.sqlite");
    Services::RegisterComponents();
    return true;
}

int App::PrefsList() {
    for (const auto& [key, value] : engine::Prefs::List()) std::printf("%s\t%s\n", key.c_str(), value.c_str());
    return 0;
}

void App::LoadFirstScene() {
    engine::SceneManager::LoadScene(kFirstScene);
    if (!opts.scene.empty()) {
        // Development start: straight into a scene, with interaction allowed.
        engine::Platform::isEditor = true;
        engine::Loop::Step(0.0f);
        engine::SceneManager::LoadScene(opts.scene);
    }
}

bool App::ShouldStop(long frame) const {
    if (engine::Loop::quitRequested) return true;
    if (opts.frames && frame >= *opts.frames) return true;
    if (opts.seconds && engine::Time::time + 1e-9 >= *opts.seconds) return true;
    return false;
}

int App::RunHeadless() {
    Services::InstallHeadless(opts);
    LoadFirstScene();
    const float dt = opts.dt.value_or(1.0f / 60.0f);
    // Without a frame or time limit a headless run plays its script (or one
    // minute of game time) and stops; it never sleeps.
    const bool bounded = opts.frames || opts.seconds || !opts.script.empty();
    long frame = 0;
    while (!ShouldStop(frame)) {
        engine::Loop::Step(dt);
        ++frame;
        if (!bounded && engine::Time::time >= 60.0) break;
    }
    if (!opts.screenshot.empty()) Services::Screenshot(opts.screenshot);
    return 0;
}

int App::RunWindow() {
    if (!Services::InstallWindow(opts)) return 1;
    LoadFirstScene();
    // The desktop loops here; the browser calls the frames from its
    // animation frame and this call does not return there.
    engine::FrameDriver::Run(
        [this, frame = 0L]() mutable {
            if (ShouldStop(frame)) return false;
            Services::WindowFrame(opts);
            ++frame;
            return true;
        },
        [this] {
            if (!opts.screenshot.empty()) Services::Screenshot(opts.screenshot);
        });
    return 0;
}
