// One offscreen frame of 100 lit meshes at 1280x720 (run with
// SDL_VIDEODRIVER=offscreen without a display), and the same frame's draw
// list alone on the null renderer.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

// A 10 x 10 wall of mixed shapes in front of the camera, a few of them
// transparent, as a cabin full of seats and passengers would be.
struct Scene100 {
    std::vector<std::unique_ptr<Node>> nodes;
    Scene100() {
        auto camera = std::make_unique<Node>("Camera");
        camera->localPosition = {0, 0, -12};
        camera->AddComponent<Camera>();
        nodes.push_back(std::move(camera));
        auto sun = std::make_unique<Node>("Sun");
        sun->SetLocalEulerAngles({40, 30, 0});
        sun->AddComponent<Light>();
        nodes.push_back(std::move(sun));
        const MeshPtr shapes[] = {Mesh::RoundedBox({0.8f, 0.8f, 0.8f}, 0.1f, 4), Mesh::Capsule(0.3f, 0.9f),
                                  Mesh::Sphere(0.45f), Mesh::Cylinder(0.35f, 0.8f)};
        for (int i = 0; i < 100; ++i) {
            auto n = std::make_unique<Node>("Part");
            n->localPosition = {(i % 10) - 4.5f, (i / 10) - 4.5f, 0};
            n->SetLocalEulerAngles({i * 7.0f, i * 13.0f, 0});
            auto* r = n->AddComponent<MeshRenderer>();
            r->mesh = shapes[i % 4];
            r->material->color = {0.2f + 0.008f * i, 0.6f, 0.9f - 0.008f * i, i % 10 == 0 ? 0.5f : 1.0f};
            if (i % 10 == 0) r->material->shader = ShaderKind::Transparent;
            nodes.push_back(std::move(n));
        }
    }
};

void BM_GlFrame100Meshes(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Window::Options o;
    o.title = "render bench";
    o.vsync = false;
    auto window = Window::Create(o);
    if (!window) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    auto renderer = GlRenderer::Create(*window);
    if (!renderer) {
        state.SkipWithError("renderer shaders failed");
        return;
    }
    Scene100 scene;
    renderer->Render();   // first frame uploads the meshes
    renderer->EndFrame();
    for (auto _ : state) {
        renderer->Render();
        renderer->EndFrame();
        glFinish();   // the frame counts once the GPU has drawn it
    }
    state.counters["drawCalls"] = renderer->lastDrawCalls;
    state.counters["triangles"] = renderer->lastTriangles;
}
BENCHMARK(BM_GlFrame100Meshes)->Unit(benchmark::kMillisecond);

void BM_DrawList100Meshes(benchmark::State& state) {
    NullRenderer renderer(1280, 720);
    Scene100 scene;
    for (auto _ : state) {
        renderer.Render();
        renderer.EndFrame();
        benchmark::DoNotOptimize(renderer.LastViews().data());
    }
}
BENCHMARK(BM_DrawList100Meshes)->Unit(benchmark::kMicrosecond);

} // namespace
