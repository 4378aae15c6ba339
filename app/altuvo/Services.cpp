#include "app/altuvo/Services.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"

void Services::RegisterComponents() {}

void Services::InstallHeadless(const CommandLine&) {}

bool Services::InstallWindow(const CommandLine&) {
    engine::Log::Error("the window mode is not available in this build; use --headless");
    return false;
}

void Services::WindowFrame(const CommandLine& opts) {
    using clock = std::chrono::steady_clock;
    static auto last = clock::now();
    const auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (opts.dt) dt = *opts.dt;
    if (dt > 0.1f) dt = 0.1f;
    engine::Loop::Step(dt);
}

bool Services::Screenshot(const std::string&) { return false; }

void Services::Shutdown() { engine::Loop::ClearServices(); }
