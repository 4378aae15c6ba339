// Draw lists of the renderer, headless: what each camera draws and in which order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"

using namespace engine;

namespace {

// Collects the draw items of a camera without a GPU and compares their names, order, shaders and
// depths with what is expected. The fixture owns the nodes, and its helpers place boxes along +z
// in front of an unrotated camera at the origin, so an object's distance is also its depth. A test
// then changes a material, node or camera and calls CollectDrawItems again, which reads the
// current state. The last tests use NullRenderer itself: as a loop service, for screenshots, and
// as the current renderer.
struct DrawLists : ::testing::Test {
    NullRenderer renderer;
    std::vector<std::unique_ptr<Node>> nodes;
    Camera* camera = nullptr;

    void SetUp() override { camera = Make("Camera", {0, 0, 0})->AddComponent<Camera>(); }

    // The returned pointer stays valid as the list grows, because the vector moves only the owning
    // pointers and not the nodes.
    Node* Make(const std::string& name, const glm::vec3& position) {
        nodes.push_back(std::make_unique<Node>(name));
        nodes.back()->localPosition = position;
        return nodes.back().get();
    }
    MeshRenderer* Object(const std::string& name, float distance, ShaderKind kind) {
        auto* r = Make(name, {0, 0, distance})->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Box();
        r->material->shader = kind;
        return r;
    }
    std::vector<std::string> Order(const std::vector<Renderer::DrawItem>& items) const {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.renderer->node->name);
        return out;
    }
};

TEST_F(DrawLists, OpaqueFrontToBackThenTransparentBackToFrontThenOverlay) {
    Object("glassNear", 2, ShaderKind::Transparent);
    Object("wallFar", 9, ShaderKind::LitColor);
    Object("fade", 1, ShaderKind::Overlay);
    Object("sky", 500, ShaderKind::Sky);
    Object("glassFar", 6, ShaderKind::Transparent);
    Object("seatNear", 3, ShaderKind::Textured);
    const auto order = Order(Renderer::CollectDrawItems(*camera));
    // The objects were added in a different order, so this one comes from sorting. The group
    // counts before distance: the sky is first at 500 and the overlay last at 1. Opaque objects
    // then go 3, 9 and transparent ones 6, 2.
    EXPECT_EQ(order, (std::vector<std::string>{"sky", "seatNear", "wallFar", "glassFar", "glassNear", "fade"}));
}

TEST_F(DrawLists, AnExplicitQueueWinsOverTheShaderKind) {
    // At distance 2 this would be drawn before the one at 5; the explicit queue moves it behind.
    Object("late", 2, ShaderKind::LitColor)->material->renderQueue = 2450;
    Object("early", 5, ShaderKind::LitColor);
    EXPECT_EQ(Order(Renderer::CollectDrawItems(*camera)), (std::vector<std::string>{"early", "late"}));
}

TEST_F(DrawLists, SkipsWhatIsNotToBeDrawn) {
    Object("shown", 3, ShaderKind::LitColor);
    Object("disabled", 3, ShaderKind::LitColor)->enabled = false;
    Object("inactive", 3, ShaderKind::LitColor)->node->SetActive(false);
    Object("noMesh", 3, ShaderKind::LitColor)->mesh = nullptr;
    // A mesh without vertices is a separate case from the null mesh above, and both must be
    // skipped.
    Object("emptyMesh", 3, ShaderKind::LitColor)->mesh = std::make_shared<Mesh>();
    auto* hidden = Object("hiddenLayer", 3, ShaderKind::LitColor);
    hidden->node->layer = Layers::NameToLayer("Limits");
    // The mask has one bit per layer; this clears only the bit of the hidden object's layer.
    camera->cullingMask = Layers::kAll & ~(1u << hidden->node->layer);
    EXPECT_EQ(Order(Renderer::CollectDrawItems(*camera)), (std::vector<std::string>{"shown"}));
}

TEST_F(DrawLists, ReplacementShaderAppliesToEveryObjectUntilReset) {
    Object("glass", 2, ShaderKind::Transparent);
    Object("seat", 4, ShaderKind::LitColor);
    camera->SetReplacementShader(ShaderKind::Unlit);
    auto items = Renderer::CollectDrawItems(*camera);
    ASSERT_EQ(items.size(), 2u);
    for (const auto& i : items) EXPECT_EQ(i.shader, ShaderKind::Unlit);
    EXPECT_EQ(Order(items), (std::vector<std::string>{"glass", "seat"}));   // all opaque now: front to back
    // The replacement shows up in the draw items and does not overwrite the materials, so after
    // the reset the glass is transparent again and comes after the seat although it is nearer.
    camera->ResetReplacementShader();
    items = Renderer::CollectDrawItems(*camera);
    EXPECT_EQ(Order(items), (std::vector<std::string>{"seat", "glass"}));
    EXPECT_EQ(items[1].shader, ShaderKind::Transparent);
}

TEST_F(DrawLists, DepthIsMeasuredAlongTheViewToTheBoundsCentre) {
    auto* r = Object("offset", 0, ShaderKind::LitColor);
    r->node->localPosition = {3, 0, 4};
    auto m = Mesh::Box();
    for (auto& v : m->vertices) v.z += 2;
    // Refreshes the bounds after the direct edit. The centre is now at z 2 in the mesh and 4 + 2 =
    // 6 in the world.
    m->MarkChanged();
    r->mesh = m;
    const auto items = Renderer::CollectDrawItems(*camera);
    ASSERT_EQ(items.size(), 1u);
    // Depth runs along the view only: the sideways 3 does not count, while the straight distance
    // would be about 6.7.
    EXPECT_NEAR(items[0].depth, 6.0f, 1e-5f);
    EXPECT_EQ(items[0].mesh, m.get());
}

TEST_F(DrawLists, EveryEnabledCameraDrawsInDepthOrderDuringTheLoop) {
    Object("seat", 4, ShaderKind::LitColor);
    auto* overlayCamera = Make("GuiCamera", {0, 0, 0})->AddComponent<Camera>();
    // A lower depth draws first, so this camera precedes the main one although it was created
    // later.
    overlayCamera->depth = -1;
    Make("Off", {})->AddComponent<Camera>()->enabled = false;
    Loop::AddService(&renderer);
    Loop::Step(1.0f / 60.0f);
    // The loop was given the address of a fixture member, so it has to be removed before the
    // fixture is destroyed.
    Loop::RemoveService(&renderer);
    const auto& views = renderer.LastViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].camera, overlayCamera);
    EXPECT_EQ(views[1].camera, camera);
    EXPECT_EQ(Order(views[1].items), (std::vector<std::string>{"seat"}));
    EXPECT_EQ(renderer.framesFinished, 1);
}

TEST(NullRenderer, ScreenshotsFailWithALogLineAndOverlaysAreNotCalled) {
    NullRenderer renderer;
    int calls = 0;
    renderer.AddOverlay([&](int, int) { ++calls; });
    std::vector<std::string> lines;
    auto old = Log::SetSink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
    EXPECT_FALSE(renderer.Screenshot("/tmp/never.png"));
    renderer.RequestScreenshot("/tmp/later.png");
    renderer.Render();
    renderer.EndFrame();
    // The sink refers to the local list, so the old one goes back before any ASSERT can return
    // early.
    Log::SetSink(old);
    EXPECT_EQ(calls, 0);
    // One line for the direct screenshot and one for the requested one, each naming its path.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("/tmp/never.png"), std::string::npos);
    EXPECT_NE(lines[1].find("/tmp/later.png"), std::string::npos);
    Texture t(2, 2);
    EXPECT_EQ(renderer.Upload(t), 0u);
    EXPECT_EQ(renderer.ReadFrame(), nullptr);
}

TEST(NullRenderer, TheLatestRendererIsCurrentUntilItGoes) {
    // Holds only if no earlier test in this process left a renderer alive.
    EXPECT_EQ(Renderer::Current(), nullptr);
    NullRenderer outer(800, 600);
    {
        NullRenderer inner(320, 200);
        EXPECT_EQ(Renderer::Current(), &inner);
        EXPECT_EQ(Camera::ScreenWidth(), 320);
    }
    // Destroying the inner renderer makes the outer one current again, and the screen width
    // follows from 320 to 800.
    EXPECT_EQ(Renderer::Current(), &outer);
    EXPECT_EQ(Camera::ScreenWidth(), 800);
}

} // namespace
