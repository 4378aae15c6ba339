// Static batching, headless: which renderers are merged, that the merged
// mesh sits where its members would be drawn, and that a change to any
// member rebuilds the batches instead of drawing stale ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/StaticBatcher.h"

using namespace engine;

namespace {

struct Batching : ::testing::Test {
    NullRenderer renderer;
    std::vector<std::unique_ptr<Node>> nodes;
    Camera* camera = nullptr;
    Node* cabin = nullptr;

    void SetUp() override {
        StaticBatcher::enabled = true;
        StaticBatcher::Clear();
        camera = Make("Camera", {0, 0, 0}, nullptr)->AddComponent<Camera>();
        cabin = Make("Cabin", {0, 0, 0}, nullptr);
        cabin->isStatic = true;
    }
    void TearDown() override {
        nodes.clear();
        StaticBatcher::Clear();
    }
    // Children belong to their parent; roots to the fixture.
    Node* Make(const std::string& name, const glm::vec3& position, Node* parent) {
        Node* n = nullptr;
        if (parent) {
            n = parent->AddChild(std::make_unique<Node>(name));
        } else {
            nodes.push_back(std::make_unique<Node>(name));
            n = nodes.back().get();
        }
        n->localPosition = position;
        return n;
    }
    MeshRenderer* Seat(const std::string& name, float x, Node* parent, glm::vec4 color = {0.3f, 0.4f, 0.5f, 1}) {
        auto* r = Make(name, {x, 0, 5}, parent)->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Box();
        r->material->color = color;
        return r;
    }
    std::vector<Renderer::DrawItem> Items() { return Renderer::CollectDrawItems(*camera); }
};

TEST_F(Batching, MergesOnlyStaticOpaqueRenderersThatLookTheSame) {
    auto* a = Seat("a", -1, cabin);
    auto* b = Seat("b", 0, cabin);
    auto* c = Seat("c", 1, cabin);
    auto* loose = Seat("loose", 2, nullptr);                                // not static
    auto* odd = Seat("odd", 3, cabin, {1, 0, 0, 1});                        // a look of its own
    auto* glass = Seat("glass", 4, cabin, {1, 1, 1, 0.5f});
    glass->material->shader = ShaderKind::Transparent;                     // blends: sorted per object
    auto* shaped = Seat("shaped", 5, cabin);
    shaped->mesh = std::make_shared<Mesh>(*Mesh::Box());
    ASSERT_TRUE(shaped->mesh->AddBlendShape("dent", std::vector<glm::vec3>(shaped->mesh->VertexCount(), glm::vec3(0.1f))));
    ASSERT_TRUE(shaped->SetBlendShapeWeight(0, 50));                         // deformed per renderer

    const auto items = Items();
    ASSERT_EQ(StaticBatcher::Batches().size(), 1u);
    const auto& batch = StaticBatcher::Batches().front();
    EXPECT_EQ(batch.members, 3);
    for (MeshRenderer* r : {a, b, c}) EXPECT_TRUE(StaticBatcher::IsBatched(r)) << r->node->name;
    for (MeshRenderer* r : {loose, odd, glass}) EXPECT_FALSE(StaticBatcher::IsBatched(r)) << r->node->name;
    EXPECT_FALSE(StaticBatcher::IsBatched(shaped)) << "a deformed mesh is not the shared one";
    EXPECT_EQ(batch.mesh->TriangleCount(), 3 * a->mesh->TriangleCount());
    EXPECT_EQ(items.size(), 1u + 4u);   // the batch, loose, odd, glass, shaped
    // World space: three unit boxes side by side at x -1..1, z 5.
    EXPECT_NEAR(batch.mesh->boundsMin.x, -1.5f, 1e-5f);
    EXPECT_NEAR(batch.mesh->boundsMax.x, 1.5f, 1e-5f);
    EXPECT_NEAR(batch.mesh->BoundsCenter().z, 5.0f, 1e-5f);

    StaticBatcher::enabled = false;
    EXPECT_EQ(Items().size(), 7u) << "switched off, every renderer draws itself";
    EXPECT_TRUE(StaticBatcher::Batches().empty());
}

TEST_F(Batching, AnyChangeToAMemberRebuildsAndTheDrawFollows) {
    auto* a = Seat("a", -1, cabin);
    auto* b = Seat("b", 1, cabin);
    Items();
    ASSERT_EQ(StaticBatcher::Rebuilds(), 1);
    Items();
    EXPECT_EQ(StaticBatcher::Rebuilds(), 1) << "nothing changed";

    cabin->localPosition.y = 2.0f;   // a static node moved after all
    Items();
    EXPECT_EQ(StaticBatcher::Rebuilds(), 2);
    EXPECT_NEAR(StaticBatcher::Batches().front().mesh->BoundsCenter().y, 2.0f, 1e-5f);

    b->material->color = {1, 0, 0, 1};   // recoloured: no longer the same look
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_TRUE(StaticBatcher::Batches().empty());
    EXPECT_FALSE(StaticBatcher::IsBatched(a));

    b->material->color = a->material->color;
    Items();
    ASSERT_EQ(StaticBatcher::Batches().size(), 1u);
    b->enabled = false;   // switched off: the batch must not keep drawing it
    EXPECT_EQ(Items().size(), 1u);
    EXPECT_TRUE(StaticBatcher::Batches().empty());

    b->enabled = true;
    Seat("c", 3, nullptr)->node->isStatic = true;   // added, static by its own flag
    Items();
    ASSERT_EQ(StaticBatcher::Batches().size(), 1u);
    EXPECT_EQ(StaticBatcher::Batches().front().members, 3);
    const long live = Mesh::LiveCount();
    nodes.pop_back();      // destroyed again: the merged mesh goes at once
    EXPECT_TRUE(StaticBatcher::Batches().empty());
    EXPECT_LT(Mesh::LiveCount(), live - 1) << "its own box and the merged mesh are freed";
    Items();
    EXPECT_EQ(StaticBatcher::Batches().front().members, 2);
}

TEST_F(Batching, AMirroredMemberKeepsItsTrianglesFacingOutwards) {
    auto* plain = Seat("plain", -1, cabin);
    auto* mirrored = Seat("mirrored", 1, cabin);
    mirrored->node->localScale = {-1, 1, 1};
    Items();
    ASSERT_EQ(StaticBatcher::Batches().size(), 1u);
    const Mesh& merged = *StaticBatcher::Batches().front().mesh;
    // Every merged triangle faces away from its own box's centre, as the
    // renderer's turned-around winding draws a mirrored node.
    const std::size_t perBox = plain->mesh->VertexCount();
    for (std::size_t t = 0; t + 2 < merged.triangles.size(); t += 3) {
        const glm::vec3 p0 = merged.vertices[merged.triangles[t]];
        const glm::vec3 p1 = merged.vertices[merged.triangles[t + 1]];
        const glm::vec3 p2 = merged.vertices[merged.triangles[t + 2]];
        const glm::vec3 centre = merged.triangles[t] < perBox ? glm::vec3(-1, 0, 5) : glm::vec3(1, 0, 5);
        const glm::vec3 facing = glm::cross(p1 - p0, p2 - p0);
        EXPECT_GT(glm::dot(facing, (p0 + p1 + p2) / 3.0f - centre), 0.0f) << "triangle " << t / 3;
    }
}

} // namespace
