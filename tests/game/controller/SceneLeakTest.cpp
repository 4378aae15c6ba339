// Ten loads and unloads of the real game scenes, headless: whatever a game
// scene makes (components, meshes, renderers, physics bodies, sound sources)
// goes with it, so the welcome screen after the tenth visit holds exactly
// what it held after the first.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/GameSceneTest.h"

namespace {

struct Held {
    std::size_t components, renderers, bodies, sources;
    long meshes;
    bool operator==(const Held&) const = default;
};

Held Now() {
    return {engine::Component::All().size(), engine::MeshRenderer::AllRenderers().size(),
            engine::PhysicsWorld::Get().BodyCount(), engine::AudioSource::All().size(), engine::Mesh::LiveCount()};
}

std::string Describe(const Held& h) {
    return std::to_string(h.components) + " components, " + std::to_string(h.renderers) + " renderers, " +
           std::to_string(h.meshes) + " meshes, " + std::to_string(h.bodies) + " bodies, " + std::to_string(h.sources) +
           " sources";
}

using SceneLeak = GameSceneTest;

TEST_F(SceneLeak, TenGameSceneVisitsLeaveNothingBehind) {
    const std::array<const char*, 4> scenes{"Altuvo_Male", "Altuvo_Female", "Altuvo_Male_Alt", "Altuvo_Female_Alt"};
    engine::SceneManager::LoadScene("Start");
    Frames(1);
    Held first{};
    for (int visit = 0; visit < 10; ++visit) {
        engine::SceneManager::LoadScene(scenes[static_cast<std::size_t>(visit) % scenes.size()]);
        Frames(60);
        const Held inGame = Now();
        engine::SceneManager::LoadScene("Empty");
        Frames(2);
        const Held back = Now();
        EXPECT_GT(inGame.meshes, back.meshes) << "visit " << visit << ": the game scene made meshes";
        EXPECT_GT(inGame.bodies, back.bodies) << "visit " << visit << ": the game scene made physics bodies";
        if (visit == 0) first = back;
        else EXPECT_EQ(back, first) << "after visit " << visit + 1 << ": " << Describe(back) << "; after the first: " << Describe(first);
    }
}

} // namespace
