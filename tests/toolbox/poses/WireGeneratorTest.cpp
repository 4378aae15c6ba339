// Tube meshes along paths: vertex and index counts, ring geometry, rebuilds
// on path changes with the mesh arrays (and GL buffers) updated in place.
#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Window.h"
#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/BezierPath.h"
#include "toolbox/presentation/Path.h"
#include "toolbox/presentation/SplinePath.h"
#include "toolbox/presentation/WireGenerator.h"

using namespace ostrane::toolbox::procgenutility;

namespace {
// A straight path of n points along +x with normals +y, unit spacing.
class LinePath : public Path {
public:
    int n = 10;
    bool ready() override { return n > 0; }
    int pointCount() override { return n; }
    // Sizes the three arrays together, so each point has a tangent and a normal. A bend raises
    // point i by bend * i * i but leaves the tangents and normals straight, which keeps the
    // expected ring positions easy to work out.
    void Build(int count, float bend = 0.0f) {
        n = count;
        points.resize(n);
        tangents.assign(n, {1, 0, 0});
        normals.assign(n, {0, 1, 0});
        for (int i = 0; i < n; ++i) points[i] = {float(i), bend * i * i, 0};
        // Comes last, so a changed version stands for arrays that are already complete.
        IncrementVersion();
    }
};
} // namespace

struct WireTest : PoseTest {
    engine::Node* holder = nullptr;
    LinePath* path = nullptr;
    WireGenerator* wire = nullptr;
    // The path is filled before the first frame, so the wire finds it ready and builds its mesh in
    // that frame. Each call replaces the three pointers, so a caller that loops must destroy the
    // old holder itself.
    void Make(int points, int sides, bool realtime = true) {
        holder = Root("Wire");
        path = holder->AddComponent<LinePath>();
        path->Build(points);
        wire = holder->AddComponent<WireGenerator>();
        wire->sides = sides;
        wire->radius = 0.25f;
        wire->updateInRealtime = realtime;
        Frames(1);
    }
};

struct CountCase {
    int points, sides;
    std::size_t vertices, indices;
};

TEST_F(WireTest, VertexAndIndexCounts) {
    // Vertices are points * sides. Indices are (points - 1) * sides * 6, two triangles for each
    // side between neighbouring rings: 9 * 6 * 6 = 324, 64 * 12 * 6 = 4608 and 2 * 3 * 6 = 36.
    for (const CountCase c : {CountCase{10, 6, 60, 324}, CountCase{65, 12, 780, 4608}, CountCase{3, 3, 9, 36}}) {
        Make(c.points, c.sides);
        ASSERT_TRUE(wire->mesh);
        EXPECT_EQ(wire->mesh->VertexCount(), c.vertices);
        EXPECT_EQ(wire->mesh->triangles.size(), c.indices);
        EXPECT_EQ(wire->verticesCount, static_cast<int>(c.vertices));
        EXPECT_TRUE(wire->mesh->IsValid());
        // Make adds no renderer, so one has to turn up on the node and share the very same mesh.
        EXPECT_EQ(holder->GetComponent<engine::MeshRenderer>()->mesh, wire->mesh);
        engine::Destroy(holder);
        Frames(1);
    }
}

TEST_F(WireTest, RingsCircleThePathAtTheRadiusWithOutwardFaces) {
    Make(4, 8);
    holder->localPosition = {0, 0, 0};
    const auto& m = *wire->mesh;
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 8; ++s) {
            // Vertices are stored ring by ring, so ring k starts at k * sides.
            const glm::vec3 v = m.vertices[k * 8 + s];
            EXPECT_NEAR(v.x, float(k), 1e-5f);
            EXPECT_NEAR(glm::length(glm::vec2(v.y, v.z)), 0.25f, 1e-5f);
        }
    ExpectVec(m.vertices[0], {0, 0.25f, 0});   // side 0 lies along the normal
    // Face normals point away from the axis; invertNormals turns them inwards.
    auto outward = [&](const engine::Mesh& mesh) {
        // The winding of the first triangle decides its facing. Its cross product is compared with
        // the direction from the x axis to the triangle's centre, so a positive result means
        // outwards.
        const glm::vec3 a = mesh.vertices[mesh.triangles[0]], b = mesh.vertices[mesh.triangles[1]],
                        c = mesh.vertices[mesh.triangles[2]];
        const glm::vec3 centre = (a + b + c) / 3.0f;
        return glm::dot(glm::cross(b - a, c - a), glm::vec3(0, centre.y, centre.z));
    };
    EXPECT_GT(outward(m), 0.0f);
    wire->invertNormals = true;
    // The flag alone leaves the mesh as it is; the explicit build applies it without waiting for a
    // path change.
    wire->Create();
    EXPECT_LT(outward(*wire->mesh), 0.0f);
}

TEST_F(WireTest, VerticesAreInTheWireNodesLocalSpace) {
    Make(3, 4);
    holder->localPosition = {0, 10, 0};
    holder->localScale = {2, 2, 2};
    // Moving the node changes nothing in the path, so the build is asked for by hand.
    wire->Create();
    // World point (1, 0, 0) is local (0.5, -5, 0); the radius stays 0.25 local units.
    EXPECT_NEAR(wire->mesh->vertices[4].x, 0.5f, 1e-5f);
    // Vertex 4 begins the second ring of four. Adding 5 cancels the local centre height (0 - 10) /
    // 2 = -5, leaving only the radius.
    EXPECT_NEAR(glm::length(glm::vec2(wire->mesh->vertices[4].y + 5.0f, wire->mesh->vertices[4].z)), 0.25f, 1e-5f);
}

TEST_F(WireTest, PathChangesRebuildTheSameMeshInPlace) {
    Make(20, 12);
    const engine::MeshPtr mesh = wire->mesh;
    const auto id = mesh->Id();
    const auto revision = mesh->revision;
    // The array addresses survive only if a rebuild of the same size reuses the storage, so
    // comparing them shows that nothing was reallocated.
    const glm::vec3* vertexData = mesh->vertices.data();
    const std::uint32_t* indexData = mesh->triangles.data();
    Frames(2);
    EXPECT_EQ(mesh->revision, revision);   // no change, no rebuild
    path->Build(20, 0.1f);
    Frames(1);
    EXPECT_EQ(wire->mesh, mesh);
    EXPECT_EQ(mesh->Id(), id);
    EXPECT_GT(mesh->revision, revision);
    EXPECT_EQ(mesh->vertices.data(), vertexData);
    EXPECT_EQ(mesh->triangles.data(), indexData);
    // The first vertex of the last ring: the bend lifts its centre to 0.1 * 361 = 36.1, and the
    // upward normal adds the radius of 0.25.
    EXPECT_NEAR(mesh->vertices[19 * 12].y, 0.1f * 19 * 19 + 0.25f, 1e-4f);
    // A path of fewer than three points leaves an empty mesh.
    path->Build(2);
    Frames(1);
    EXPECT_TRUE(mesh->Empty());
}

TEST_F(WireTest, WithoutRealtimeUpdatesTheWireIsBuiltOnceAndKept) {
    Make(5, 6, false);
    ASSERT_TRUE(wire->mesh);
    const auto revision = wire->mesh->revision;
    // Raises the path's version, which a wire without realtime updates must ignore over the next
    // two frames.
    path->Build(5, 1.0f);
    Frames(2);
    EXPECT_EQ(wire->mesh->revision, revision);
    wire->Create();   // an explicit build still works
    EXPECT_GT(wire->mesh->revision, revision);
}

TEST_F(WireTest, FollowsACableAndASplinePathWithTheFullRadius) {
    engine::Node* a = Root("A");
    engine::Node* b = Root("B", {1, 0, 0});
    b->localRotation = Euler(0, 180, 0);
    holder = Root("Cable");
    auto* cable = holder->AddComponent<BezierPath>();
    cable->start = a;
    cable->end = b;
    cable->resolution = 8;
    cable->distanceMultiplier = 0.3f;
    cable->gravityMultiplier = 0.3f;
    auto* w = holder->AddComponent<WireGenerator>();
    w->updateInRealtime = true;
    w->radius = 0.1f;
    Frames(2);
    ASSERT_TRUE(w->mesh);
    // Eight path samples with the default six sides.
    EXPECT_EQ(w->mesh->VertexCount(), 8u * 6u);
    const auto revision = w->mesh->revision;
    b->localPosition = {0.5f, 0, 0};
    // One frame must be enough for the cable to notice the moved end and for the wire to rebuild
    // from it.
    Frames(1);
    EXPECT_GT(w->mesh->revision, revision);

    // Spline samples carry half-length normals; the ring radius is still `radius`.
    engine::Node* s = Root("Spline");
    auto* spline = s->AddComponent<SplinePath>();
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 1), glm::vec3(2, 0, 0)}) s->CreateChild("P")->localPosition = p;
    auto* sw = s->AddComponent<WireGenerator>();
    sw->updateInRealtime = true;
    sw->radius = 0.1f;
    Frames(1);
    ASSERT_TRUE(sw->mesh);
    ASSERT_EQ(sw->mesh->VertexCount(), 12u * 6u);
    // The spline node stays at the origin, so mesh vertices in local space can be compared
    // directly with path points. Using the half-length normals unscaled would give a ring of
    // radius 0.05.
    for (int k = 0; k < 12; ++k)
        for (int j = 0; j < 6; ++j)
            EXPECT_NEAR(glm::length(sw->mesh->vertices[k * 6 + j] - spline->GetPoint(k)), 0.1f, 1e-4f);
}

// Real GL frames: after the first upload, a rebuilt wire overwrites its
// buffers instead of allocating new ones.
TEST_F(WireTest, GlUploadsOfARebuiltWireReuseTheBuffers) {
    // Has to be set before the window is created. The final 0 keeps a driver that the environment
    // already names.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Window::Options o;
    o.width = 160;
    o.height = 120;
    o.vsync = false;
    auto window = engine::Window::Create(o);
    // A machine that cannot open a GL window skips the case instead of failing it.
    if (!window) GTEST_SKIP() << "no GL window here";
    auto renderer = engine::GlRenderer::Create(*window);
    if (!renderer) GTEST_SKIP() << "no GL renderer here";
    engine::Node* cam = Root("Camera", {5, 0, -10});
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    Make(16, 12);
    auto frame = [&] {
        renderer->Render();
        renderer->EndFrame();
    };
    // The first frame makes the initial upload, so the counters are read after it and later
    // differences belong to the rebuilds alone.
    frame();
    const auto allocations = renderer->MeshStorageAllocations();
    const auto inPlace = renderer->MeshInPlaceUploads();
    for (int i = 1; i <= 3; ++i) {
        // The point count stays at 16 so the data keeps its size and fits the existing buffers,
        // while a new bend each time changes the contents. Three rounds should add three in-place
        // uploads.
        path->Build(16, 0.05f * i);
        Frames(1);
        frame();
    }
    EXPECT_EQ(renderer->MeshStorageAllocations(), allocations);
    EXPECT_EQ(renderer->MeshInPlaceUploads(), inPlace + 3);
    // Confirms that the frame really drew something.
    EXPECT_GT(renderer->lastTriangles, 0);
    // The nodes are removed and a step is run while the window and renderer, which are locals,
    // still exist; both are gone before TearDown.
    engine::Destroy(holder);
    engine::Destroy(cam);
    Frames(1);
}
