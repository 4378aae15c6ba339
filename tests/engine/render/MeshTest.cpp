// Procedural meshes: counts, surfaces, normals and winding; blend shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// Signed distance of a point to the ideal surface of each shape.
float BoxDistance(const glm::vec3& p, const glm::vec3& half) {
    // Each component is the distance past one pair of faces, negative inside, and the largest
    // decides. For half (0.5, 1, 1.5) the point (0.5, 0.2, 0) gives (0, -0.8, -1.5), hence 0: on
    // the surface.
    const glm::vec3 d = glm::abs(p) - half;
    return std::max({d.x, d.y, d.z});
}
float CapsuleDistance(glm::vec3 p, float radius, float halfHeight) {
    p.y -= std::clamp(p.y, -(halfHeight - radius), halfHeight - radius);
    return glm::length(p) - radius;
}
float CylinderDistance(const glm::vec3& p, float radius, float halfHeight) {
    // The larger of the distances past the wall and past the caps; on the rim both are 0.
    return std::max(std::sqrt(p.x * p.x + p.z * p.z) - radius, std::fabs(p.y) - halfHeight);
}

// One row of the shape table. surface must return 0 for a point on the ideal shape; vertices and
// triangles are exact counts, so a change in tessellation has to be reflected here.
struct ShapeCase {
    const char* name;
    std::function<MeshPtr()> build;
    std::size_t vertices;
    std::size_t triangles;
    glm::vec3 half;                              // expected bounds half extents
    std::function<float(const glm::vec3&)> surface;
    bool convex;                                 // normals point away from the centre
};

// The counts follow from the segment arguments. The sphere with 8 by 4 segments has 9 * 5 = 45
// vertices and 8 * 4 * 2 - 2 * 8 = 48 triangles, one less per segment at each pole. The plane with
// 2 segments has 3 * 3 vertices and 2 * 2 * 2 triangles. Shapes along x or z reuse the upright
// distance functions by swapping that coordinate with y.
std::vector<ShapeCase> Shapes() {
    return {
        {"box", [] { return Mesh::Box({1, 2, 3}); }, 24, 12, {0.5f, 1, 1.5f},
         [](const glm::vec3& p) { return BoxDistance(p, {0.5f, 1, 1.5f}); }, true},
        {"rounded box", [] { return Mesh::RoundedBox({1, 2, 3}, 0.2f, 2); }, 6 * 36, 6 * 50, {0.5f, 1, 1.5f},
         [](const glm::vec3& p) {
             // The half extents less the radius: 0.5 - 0.2, 1 - 0.2 and 1.5 - 0.2. Every point of
             // a rounded box lies exactly one radius from this inner box.
             const glm::vec3 inner(0.3f, 0.8f, 1.3f);
             return glm::length(p - glm::clamp(p, -inner, inner)) - 0.2f;
         },
         true},
        {"sphere", [] { return Mesh::Sphere(0.5f, 8, 4); }, 45, 48, {0.5f, 0.5f, 0.5f},
         [](const glm::vec3& p) { return glm::length(p) - 0.5f; }, true},
        {"capsule", [] { return Mesh::Capsule(0.5f, 3.0f, Mesh::Axis::Y, 8); }, 54, 64, {0.5f, 1.5f, 0.5f},
         [](const glm::vec3& p) { return CapsuleDistance(p, 0.5f, 1.5f); }, true},
        {"capsule along x", [] { return Mesh::Capsule(0.25f, 2.0f, Mesh::Axis::X, 8); }, 54, 64, {1, 0.25f, 0.25f},
         [](const glm::vec3& p) { return CapsuleDistance({p.y, p.x, p.z}, 0.25f, 1.0f); }, true},
        {"cylinder", [] { return Mesh::Cylinder(0.5f, 2.0f, Mesh::Axis::Y, 8); }, 38, 32, {0.5f, 1, 0.5f},
         [](const glm::vec3& p) { return CylinderDistance(p, 0.5f, 1.0f); }, true},
        {"cylinder along z", [] { return Mesh::Cylinder(0.5f, 2.0f, Mesh::Axis::Z, 8); }, 38, 32, {0.5f, 0.5f, 1},
         [](const glm::vec3& p) { return CylinderDistance({p.x, p.z, p.y}, 0.5f, 1.0f); }, true},
        {"plane", [] { return Mesh::Plane({4, 2}, 2); }, 9, 8, {2, 0, 1},
         [](const glm::vec3& p) { return p.y; }, false},
        {"quad", [] { return Mesh::Quad({2, 1}); }, 4, 2, {1, 0.5f, 0},
         [](const glm::vec3& p) { return p.z; }, false},
    };
}

TEST(MeshBuilders, CountsBoundsSurfacesNormalsAndWinding) {
    for (const auto& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const MeshPtr m = c.build();
        // This has to stop the test on failure, because the loops below use the indices unchecked.
        ASSERT_TRUE(m->IsValid());
        EXPECT_EQ(m->VertexCount(), c.vertices);
        EXPECT_EQ(m->TriangleCount(), c.triangles);
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_EQ(m->uv.size(), m->vertices.size());
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m->boundsMax[a], c.half[a], 1e-4f);
            EXPECT_NEAR(m->boundsMin[a], -c.half[a], 1e-4f);
        }
        // Faults are counted and checked once after the loop, so a broken shape gives one failure
        // per property instead of one per vertex.
        int offSurface = 0, badNormals = 0, badUv = 0;
        for (std::size_t i = 0; i < m->VertexCount(); ++i) {
            const glm::vec3& v = m->vertices[i];
            const glm::vec3& n = m->normals[i];
            if (std::fabs(c.surface(v)) > 1e-4f) ++offSurface;
            // The dot product is an outward test only for convex shapes centred on the origin. The
            // plane and the quad pass through the origin, where it is 0, so they are marked as not
            // convex.
            if (std::fabs(glm::length(n) - 1.0f) > 1e-4f || (c.convex && glm::dot(n, v) <= 0.0f)) ++badNormals;
            const glm::vec2& t = m->uv[i];
            if (t.x < -1e-5f || t.x > 1 + 1e-5f || t.y < -1e-5f || t.y > 1 + 1e-5f) ++badUv;
        }
        EXPECT_EQ(offSurface, 0);
        EXPECT_EQ(badNormals, 0);
        EXPECT_EQ(badUv, 0);
        int inward = 0;
        for (std::size_t t = 0; t < m->triangles.size(); t += 3) {
            const glm::vec3 &a = m->vertices[m->triangles[t]], &b = m->vertices[m->triangles[t + 1]],
                            &d = m->vertices[m->triangles[t + 2]];
            // The summed corner normals stand for the side the triangle should face. This also
            // works for the flat shapes, and a triangle without area gives 0 and is counted too.
            const glm::vec3 facing = m->normals[m->triangles[t]] + m->normals[m->triangles[t + 1]] +
                                     m->normals[m->triangles[t + 2]];
            if (glm::dot(glm::cross(b - a, d - a), facing) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(MeshBuilders, FlatShapesFaceTheDocumentedWay) {
    const MeshPtr plane = Mesh::Plane(), quad = Mesh::Quad();
    for (const auto& n : plane->normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
    for (const auto& n : quad->normals) EXPECT_EQ(n, glm::vec3(0, 0, -1));
}

TEST(MeshBuilders, RoundedBoxRadiusIsClampedAndZeroGivesABox) {
    // A radius of 5 is cut to half the side, 0.5. The inner box then shrinks to a point, which
    // leaves a sphere of radius 0.5.
    const MeshPtr clamped = Mesh::RoundedBox({1, 1, 1}, 5.0f, 3);
    ASSERT_TRUE(clamped->IsValid());
    for (const auto& v : clamped->vertices) EXPECT_NEAR(glm::length(v), 0.5f, 1e-4f);   // a sphere
    EXPECT_EQ(Mesh::RoundedBox({1, 1, 1}, 0.0f)->VertexCount(), 24u);
}

TEST(Mesh, RecalculateNormalsFollowsTheWinding) {
    MeshPtr box = Mesh::Box();
    // A copy, not a reference, since the array is cleared on the next line. The box does not share
    // vertices between faces, so recalculating must give the flat face normals again.
    const auto expected = box->normals;
    box->normals.clear();
    box->RecalculateNormals();
    ASSERT_EQ(box->normals.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(glm::dot(box->normals[i], expected[i]), 1.0f, 1e-5f);
}

TEST(Mesh, ChangesAndCopiesAreNewWorkForTheRenderer) {
    Mesh a = *Mesh::Quad();
    const auto rev = a.revision;
    a.vertices[0].x = -3.0f;
    // Writing to vertices directly leaves the revision and the bounds as they were; this call
    // brings both up to date.
    a.MarkChanged();
    EXPECT_GT(a.revision, rev);
    EXPECT_FLOAT_EQ(a.boundsMin.x, -3.0f);
    Mesh b(a);
    // A copy has the same vertices but its own id and no GPU data, so it is not taken for the mesh
    // it came from.
    EXPECT_NE(b.Id(), a.Id());
    EXPECT_FALSE(b.gpuResident);
    EXPECT_EQ(b.vertices, a.vertices);
}

TEST(Mesh, IsValidRejectsBrokenArrays) {
    struct Case {
        const char* what;
        std::function<void(Mesh&)> breakIt;
    };
    // Each change breaks one rule. The quad has 4 vertices and 6 indices, so index 99 points past
    // the vertices, a seventh index starts an unfinished triangle, and one delta is too few for
    // four vertices.
    const Case cases[] = {
        {"index out of range", [](Mesh& m) { m.triangles[4] = 99; }},
        {"partial triangle", [](Mesh& m) { m.triangles.push_back(0); }},
        {"short normals", [](Mesh& m) { m.normals.pop_back(); }},
        {"short uv", [](Mesh& m) { m.uv.pop_back(); }},
        {"short blend shape", [](Mesh& m) { m.blendShapes.push_back({"bad", {glm::vec3(0)}, {}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = *Mesh::Quad();
        // Shows that the fresh copy was valid, so the failure below comes from the change alone.
        ASSERT_TRUE(m.IsValid());
        c.breakIt(m);
        EXPECT_FALSE(m.IsValid());
    }
}

// "Up" moves all four vertices and "Right" only vertex 0, so comparing vertices 0 and 3 tells
// which shape took effect. The mesh is a copy held by value, and each test may change it.
struct BlendShapes : ::testing::Test {
    Mesh mesh = *Mesh::Quad();
    void SetUp() override {
        ASSERT_TRUE(mesh.AddBlendShape("Up", std::vector<glm::vec3>(4, {0, 2, 0})));
        std::vector<glm::vec3> right(4, glm::vec3(0));
        right[0] = {4, 0, 0};
        ASSERT_TRUE(mesh.AddBlendShape("Right", right));
    }
};

TEST_F(BlendShapes, WeightsMoveVerticesInProportion) {
    EXPECT_EQ(mesh.GetBlendShapeIndex("Right"), 1);
    EXPECT_EQ(mesh.GetBlendShapeIndex("Missing"), -1);
    struct Case {
        std::vector<float> weights;
        glm::vec3 vertex0;
        glm::vec3 vertex3;
    };
    const glm::vec3 v0 = mesh.vertices[0], v3 = mesh.vertices[3];
    // Missing weights count as 0, and shapes add up. A weight of 25 on "Right" moves vertex 0 by 4
    // * 0.25 = 1 and leaves vertex 3 alone.
    const Case cases[] = {
        {{}, v0, v3},
        {{50}, v0 + glm::vec3(0, 1, 0), v3 + glm::vec3(0, 1, 0)},
        {{0, 25}, v0 + glm::vec3(1, 0, 0), v3},
        {{100, 100}, v0 + glm::vec3(4, 2, 0), v3 + glm::vec3(0, 2, 0)},
        {{250, -10}, v0 + glm::vec3(0, 2, 0), v3 + glm::vec3(0, 2, 0)},   // clamped to 0-100
    };
    for (const auto& c : cases) {
        std::vector<glm::vec3> verts, normals;
        mesh.ApplyBlendShapes(c.weights, verts, normals);
        ASSERT_EQ(verts.size(), 4u);
        EXPECT_EQ(verts[0], c.vertex0);
        EXPECT_EQ(verts[3], c.vertex3);
        // The shapes were added without normal deltas, so the normals come out unchanged.
        EXPECT_EQ(normals, mesh.normals);
    }
}

TEST_F(BlendShapes, AShapeThatDoesNotFitIsRefusedWithALogLine) {
    std::vector<std::string> lines;
    auto old = Log::SetSink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
    EXPECT_FALSE(mesh.AddBlendShape("Short", std::vector<glm::vec3>(3)));
    // Restored before the checks: a failing ASSERT returns early and would otherwise leave a sink
    // that refers to a dead local.
    Log::SetSink(old);
    EXPECT_EQ(mesh.blendShapes.size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Short"), std::string::npos);
}

} // namespace
