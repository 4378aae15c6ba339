// Real GL frames of the game scene (offscreen window): the cabin's static
// meshes merged into batches draw the same picture as every mesh on its
// own, in far fewer draw calls, and nothing that moves is merged.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatcher.h"
#include "profile/ProfileManager.h"

namespace {

class StaticBatching : public ::testing::Test {
protected:
    void SetUp() override {
        run.Open("altuvo-batch");
        engine::StaticBatcher::enabled = true;
        engine::StaticBatcher::Clear();
    }
    void TearDown() override {
        engine::StaticBatcher::enabled = true;
        run.Close();
        engine::StaticBatcher::Clear();
    }
    GameRun run;
};

bool UnderABody(const engine::Node* n) {
    for (; n; n = n->Parent())
        if (n->GetComponent<engine::Rigidbody>()) return true;
    return false;
}

TEST_F(StaticBatching, TheGameSceneLooksTheSameInFarFewerDrawCalls) {
    if (!GameRun::PlayMaleSceneInWindow(640, 360)) GTEST_SKIP() << "no GL window can be opened here";
    auto* gl = dynamic_cast<engine::GlRenderer*>(engine::Renderer::Current());
    ASSERT_NE(gl, nullptr);

    // Frames of zero time: nothing moves between the two pictures.
    engine::Loop::Step(0.0f);
    const int batchedCalls = gl->lastDrawCalls;
    const auto batched = gl->ReadFrame();
    ASSERT_TRUE(batched);
    ASSERT_FALSE(engine::StaticBatcher::Batches().empty());
    const int rebuilds = engine::StaticBatcher::Rebuilds();
    engine::Loop::Step(0.0f);
    EXPECT_EQ(engine::StaticBatcher::Rebuilds(), rebuilds) << "a still scene rebuilds its batches";

    // Only renderers of static nodes are merged; none that a body moves.
    int members = 0;
    for (engine::MeshRenderer* r : engine::MeshRenderer::AllRenderers()) {
        if (!engine::StaticBatcher::IsBatched(r)) continue;
        ++members;
        EXPECT_TRUE(r->node->StaticInHierarchy()) << r->node->name;
        EXPECT_FALSE(UnderABody(r->node)) << r->node->name;
    }
    EXPECT_GT(members, 500);   // the seats and the cabin

    engine::StaticBatcher::enabled = false;
    engine::Loop::Step(0.0f);
    const int singleCalls = gl->lastDrawCalls;
    const auto single = gl->ReadFrame();
    ASSERT_TRUE(single);
    EXPECT_TRUE(engine::StaticBatcher::Batches().empty());
    EXPECT_LT(batchedCalls * 2, singleCalls) << batchedCalls << " batched, " << singleCalls << " one by one";

    ASSERT_EQ(batched->width, single->width);
    ASSERT_EQ(batched->height, single->height);
    ASSERT_EQ(batched->pixels.size(), single->pixels.size());
    // The merged vertices are placed on the CPU rather than the GPU, so an
    // edge pixel may round the other way; the picture is otherwise the same.
    long differing = 0;
    double sum = 0;
    for (std::size_t i = 0; i < single->pixels.size(); ++i) {
        const int d = std::abs(static_cast<int>(batched->pixels[i]) - static_cast<int>(single->pixels[i]));
        sum += d;
        if (d > 8) ++differing;
    }
    const double pixels = static_cast<double>(single->width) * single->height;
    EXPECT_LT(static_cast<double>(differing) / pixels, 0.002) << differing << " channel values differ by more than 8";
    EXPECT_LT(sum / static_cast<double>(single->pixels.size()), 0.1);
}

} // namespace
