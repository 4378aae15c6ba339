#include "app/altuvo/App.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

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
#include "profile/MainThreadDispatcher.h"
#include "toolbox/storage/ToolboxSettings.h"
#include "profile/ProfileManager.h"

namespace {
// SIGINT or SIGTERM: the run ends like a press of the window's close button.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the process at once, even while the last lines are delivered.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

int App::Run() {
    if (opts.showVersion) {
        std::printf("altuvo %s\n", engine::Platform::VersionString().c_str());
        return 0;
    }
    if (!Prepare()) return 1;
    if (!opts.command.empty()) return opts.command[0] == "reset-progress" ? ResetProgress() : PrefsList();
    stopSignal = 0;
    CatchStopSignals();
    const int code = opts.headless ? RunHeadless() : RunWindow();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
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
    // The toolkit's password, salt and masking alphabet have no built-in
    // values: a missing or malformed one stops the start (logged by name).
    if (!ostrane::toolbox::ToolboxSettings::Check()) return false;

    engine::Prefs::Open(engine::Platform::DataDir() / "prefs.sqlite");
    Services::RegisterComponents();
    return true;
}

int App::PrefsList() {
    for (const auto& [key, value] : engine::Prefs::List()) std::printf("%s\t%s\n", key.c_str(), value.c_str());
    return 0;
}

int App::ResetProgress() {
    if (!ProfileManager::ResetProgress()) {
        std::fprintf(stderr, "altuvo: the progress could not be reset: the preferences store refused the write\n");
        return 1;
    }
    std::printf("progress reset; the research backlog is kept\n");
    return 0;
}

bool App::StartScenes(const std::string& developmentScene) {
    MainThreadDispatcher::Initialize();   // before the first scene, for the whole run
    engine::SceneManager::LoadScene(kFirstScene);
    if (developmentScene.empty()) return true;
    // Development start: straight into a scene, with interaction allowed.
    engine::Platform::isEditor = true;
    engine::Loop::Step(0.0f);
    engine::SceneManager::LoadScene(developmentScene);
    return engine::SceneManager::ActiveName() == developmentScene;
}

bool App::LoadFirstScene() {
    if (StartScenes(opts.scene)) return true;
    std::fprintf(stderr, "altuvo: --scene %s: no such scene could be loaded (see content/scenes/)\n", opts.scene.c_str());
    return false;
}

void App::FinishResearch(bool headless) {
    ProfileManager::CloseForQuit();
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration<double>(deliverySeconds);
    // A refused upload would only be retried after a pause: the line waits
    // in the backlog for the next run instead.
    const long failures = ProfileManager::uploadFailures;
    const float dt = opts.dt.value_or(1.0f / 60.0f);
    while (ProfileManager::Delivering() && ProfileManager::uploadFailures == failures && clock::now() < deadline) {
        if (headless) {
            engine::Loop::Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else {
            Services::WindowFrame(opts);
        }
    }
}

bool App::ShouldStop(long frame) const {
    if (stopSignal != 0) return true;
    if (engine::Loop::quitRequested) return true;
    if (opts.frames && frame >= *opts.frames) return true;
    if (opts.seconds && engine::Time::time + 1e-9 >= *opts.seconds) return true;
    return false;
}

int App::RunHeadless() {
    Services::InstallHeadless(opts);
    if (!LoadFirstScene()) return 1;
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
    FinishResearch(true);
    return 0;
}

int App::RunWindow() {
    if (!Services::InstallWindow(opts)) return 1;
    if (!LoadFirstScene()) return 1;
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
            FinishResearch(false);
        });
    return 0;
}
