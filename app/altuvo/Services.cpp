#include "app/altuvo/Services.h"

#include <chrono>
#include <memory>

#include "app/altuvo/FramePacer.h"
#include "app/altuvo/WindowScreen.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "engine/net/WebService.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "toolbox/storage/StorageComponents.h"
#include "toolbox/speech/SpeechComponents.h"
#include "engine/render/Window.h"
#include "engine/anim/AnimComponents.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiService.h"
#include "game/GameComponents.h"
#include "toolbox/presentation/PresentationComponents.h"

namespace {
// Everything a run owns, destroyed in reverse order of creation.
struct Backends {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::ScriptedInput> script;
    std::unique_ptr<engine::SdlInput> sdlInput;
    std::unique_ptr<engine::WebService> web;
    std::unique_ptr<engine::GuiService> gui;
    std::unique_ptr<engine::Audio> audio;
    std::unique_ptr<engine::TweenService> tween;
    std::unique_ptr<engine::UiService> ui;
    std::unique_ptr<WindowScreen> screen;   // the window as scene components' Screen
};
Backends backends;

bool InstallScript(const CommandLine& opts) {
    if (opts.script.empty()) return true;
    backends.script = std::make_unique<engine::ScriptedInput>();
    if (!backends.script->LoadFile(opts.script)) return false;
    backends.script->onScreenshot = [](const std::string& file) {
        if (auto* r = engine::Renderer::Current()) r->RequestScreenshot(file);
    };
    engine::GuiService::ConnectScript(*backends.script);
    engine::Loop::AddService(backends.script.get());
    return true;
}

// The frame order of the services: input, physics, web requests, the 3D
// view, the GUI passes, then sound (mixed for the frame's time at its end).
void InstallCommon(const CommandLine& opts, bool headless) {
    engine::Input::SetScreen(opts.width, opts.height, 0.0f);   // the window's input service refines it
    if (opts.safeInsets.size() == 4)
        engine::Input::safeInsets = {opts.safeInsets[0], opts.safeInsets[1], opts.safeInsets[2], opts.safeInsets[3]};
    backends.tween = std::make_unique<engine::TweenService>();
    engine::Loop::AddService(backends.tween.get());
    backends.ui = std::make_unique<engine::UiService>();
    engine::Loop::AddService(backends.ui.get());
    engine::Physics::Install();
    backends.web = std::make_unique<engine::WebService>();
    engine::Loop::AddService(backends.web.get());
    engine::Loop::AddService(backends.renderer.get());
    backends.gui = std::make_unique<engine::GuiService>();
    engine::Loop::AddService(backends.gui.get());
    if (!headless) backends.gui->AttachRenderer(*backends.renderer);
    backends.audio = std::make_unique<engine::Audio>(headless);
    engine::Loop::AddService(backends.audio.get());
}
} // namespace

void Services::RegisterComponents() {
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
    engine::RegisterAnimComponents();
    engine::RegisterUiComponents();
    RegisterGameComponents();
    ostrane::toolbox::RegisterStorageComponents();
    ostrane::toolbox::RegisterSpeechComponents();
    ostrane::toolbox::RegisterPresentationComponents();
}

void Services::InstallHeadless(const CommandLine& opts) {
    InstallScript(opts);
    auto null = std::make_unique<engine::NullRenderer>(opts.width, opts.height);
    null->recordViews = false;   // nothing reads a headless run's draw lists
    engine::Screen::SetResolution(opts.width, opts.height, false);
    backends.renderer = std::move(null);
    InstallCommon(opts, true);
}

bool Services::InstallWindow(const CommandLine& opts) {
    engine::Window::Options w;
    w.width = opts.width;
    w.height = opts.height;
    // A scripted run keeps pace with its own clock, not the display.
    w.vsync = opts.script.empty();
    backends.window = engine::Window::Create(w);
    if (!backends.window) {
        engine::Log::Error("no window could be opened; to play without a display run with --headless, or "
                           "set SDL_VIDEODRIVER=offscreen for real frames");
        return false;
    }
    auto gl = engine::GlRenderer::Create(*backends.window);
    if (!gl) return false;
    // A static menu screen is not drawn again and again; a scripted run
    // draws every frame, so its screenshots show the frame they ask for.
    gl->skipUnchangedFrames = opts.script.empty();
    backends.renderer = std::move(gl);
    backends.screen = std::make_unique<WindowScreen>(*backends.window);
    engine::Screen::SetBackend(backends.screen.get());
    if (!InstallScript(opts)) return false;
    if (!backends.script) {
        backends.sdlInput = std::make_unique<engine::SdlInput>();
        engine::Loop::AddService(backends.sdlInput.get());
    }
    InstallCommon(opts, false);
    // A player's choice of full screen holds from one run to the next; a
    // scripted run keeps the size it was given.
    if (opts.script.empty() && engine::Prefs::GetInt(kFullscreenKey, 0) == 1) backends.window->SetFullscreen(true);
    return true;
}

void Services::WindowFrame(const CommandLine& opts) {
    using clock = FramePacer::Clock;
    static auto last = clock::now();
    const auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (opts.dt) dt = *opts.dt;
    if (dt > 0.1f) dt = 0.1f;   // a stall (window dragged, debugger) must not jump the game
    engine::Window& window = *backends.window;
    const bool visible = window.Visible();
    backends.renderer->skipFrames = !visible;
    engine::Loop::Step(dt);
    ToggleFullscreenOnKeys(window);
    // A fixed frame time is a scripted clock that runs as fast as it can.
    if (!opts.dt) FramePacer::Wait(now, window.RefreshRate(), visible);
}

void Services::ToggleFullscreenOnKeys(engine::Window& window) {
    using engine::Input;
    using engine::Key;
    const bool alt = Input::GetKey(Key::LeftAlt) || Input::GetKey(Key::RightAlt);
    if (!Input::GetKeyDown(Key::F11) && !(alt && Input::GetKeyDown(Key::Return))) return;
    const bool fullscreen = !window.IsFullscreen();
    window.SetFullscreen(fullscreen);
    engine::Prefs::SetInt(kFullscreenKey, fullscreen ? 1 : 0);
    if (!engine::Prefs::Save()) engine::Log::Warning("Services: the full-screen choice could not be stored yet");
}

engine::Window* Services::CurrentWindow() { return backends.window.get(); }

bool Services::Screenshot(const std::string& file) {
    auto* r = engine::Renderer::Current();
    return r && r->Screenshot(file);
}

void Services::Shutdown() {
    engine::Loop::ClearServices();
    engine::Screen::SetBackend(nullptr);
    backends.screen.reset();
    backends.ui.reset();
    backends.tween.reset();
    backends.audio.reset();
    backends.gui.reset();
    backends.web.reset();
    backends.sdlInput.reset();
    backends.script.reset();
    backends.renderer.reset();
    backends.window.reset();
}
