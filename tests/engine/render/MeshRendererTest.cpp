// MeshRenderer from scene descriptions, per-renderer blend shapes, glTF files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// These tests turn JSON scene descriptions and small glTF files into meshes and check the
// geometry, the materials and what gets logged. Scene tests go through Build, which parses and
// awakes a scene, while the blend shape tests put a renderer on a bare node. The glTF tests write
// their input into a ContentDir, which also becomes the resource root, and then call the loader.
// LogCapture replaces the process-wide log sink while it lives, so it must exist before the call
// whose lines are counted. TriangleGltf describes the byte layout that TriangleBuffer writes, so
// the two have to change together.
struct LogCapture {
    std::vector<std::string> lines;
    Log::Sink old;
    // The sink holds this object's address, so a capture must stay where it was constructed.
    // Nested captures have to end in reverse order, or the wrong sink is put back.
    LogCapture() { old = Log::SetSink([this](Log::Level, std::string_view l) { lines.emplace_back(l); }); }
    ~LogCapture() { Log::SetSink(old); }
};

struct ContentDir {
    // The process id keeps test processes that run at the same time apart. Within one process the
    // path is the same each time, so only one ContentDir may live at once: the destructor deletes
    // the whole tree.
    fs::path root = fs::temp_directory_path() / ("altuvo-render-" + std::to_string(::getpid()));
    ContentDir() {
        fs::create_directories(root / "Models");
        Resources::SetRoot(root);
    }
    ~ContentDir() { fs::remove_all(root); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a loader opens it. Opening a file does not create folders: rel must lie in the root or in
    // Models.
    void Write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
};

// Component types are registered before parsing so that the "type" names in the JSON can be
// resolved. A scene that fails to parse comes back null and is not awakened; callers check for
// that with ASSERT_TRUE.
std::unique_ptr<Scene> Build(const json& nodes) {
    RegisterRenderComponents();
    auto scene = SceneFile::FromJson(json{{"nodes", nodes}}, "Test");
    if (scene) SceneFile::AwakeAll(*scene);
    return scene;
}

TEST(MeshRendererScene, BuildsMeshAndMaterialFromTheDescription) {
    auto scene = Build(json::parse(R"([
        {"name": "Seat", "components": [{"type": "MeshRenderer", "shape": "roundedBox", "size": [0.4, 0.6, 0.2],
          "radius": 0.05, "color": [0.9, 0.1, 0.2, 0.5], "shader": "Transparent",
          "textureOffset": [0.25, 0], "textureScale": [2, 1], "renderQueue": 3100}]},
        {"name": "Arm", "components": [{"type": "MeshRenderer", "shape": "capsule", "radius": 0.1, "height": 0.8,
          "axis": 0}]}
    ])"));
    ASSERT_TRUE(scene);
    auto* seat = scene->Find("Seat")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(seat && seat->mesh);
    // "size" is the full outer size, rounding included: 0.4 wide gives a half extent of 0.2, and
    // 0.6 high gives 0.3.
    EXPECT_NEAR(seat->mesh->boundsMax.x, 0.2f, 1e-4f);
    EXPECT_NEAR(seat->mesh->boundsMax.y, 0.3f, 1e-4f);
    EXPECT_GT(seat->mesh->VertexCount(), 24u);   // rounded, not a plain box
    EXPECT_EQ(seat->material->shader, ShaderKind::Transparent);
    EXPECT_EQ(seat->material->color, glm::vec4(0.9f, 0.1f, 0.2f, 0.5f));
    EXPECT_EQ(seat->material->mainTextureOffset, glm::vec2(0.25f, 0));
    EXPECT_EQ(seat->material->mainTextureScale, glm::vec2(2, 1));
    // The queue from the description is returned as given, not one derived from the Transparent
    // shader.
    EXPECT_EQ(seat->material->RenderQueue(), 3100);

    auto* arm = scene->Find("Arm")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(arm && arm->mesh);
    // "height" includes the round caps, so 0.8 reaches 0.4 from the centre along axis 0, and the
    // other axes reach only the radius, 0.1.
    EXPECT_NEAR(arm->mesh->boundsMax.x, 0.4f, 1e-4f);   // lies along x
    EXPECT_NEAR(arm->mesh->boundsMax.y, 0.1f, 1e-4f);
    // The description names no shader, so this is the default.
    EXPECT_EQ(arm->material->shader, ShaderKind::LitColor);
}

TEST(MeshRendererScene, BadValuesLogOneLineEachAndKeepTheRest) {
    LogCapture log;
    ContentDir content;
    auto scene = Build(json::parse(R"([
        {"name": "Odd", "components": [{"type": "MeshRenderer", "shape": "teapot", "shader": "Glossy",
          "texture": "GUI/Nowhere", "color": [0, 1, 0, 1]}]}
    ])"));
    ASSERT_TRUE(scene);
    auto* r = scene->Find("Odd")->GetComponent<MeshRenderer>();
    // An unknown shape leaves the mesh null but the component still exists, with a usable
    // material: default shader, no texture, and the valid color applied.
    EXPECT_EQ(r->mesh, nullptr);
    EXPECT_EQ(r->material->shader, ShaderKind::LitColor);
    EXPECT_EQ(r->material->mainTexture, nullptr);
    EXPECT_EQ(r->material->color, glm::vec4(0, 1, 0, 1));
    // Three lines in total, with each bad value found in exactly one of them, so no value is
    // reported twice.
    ASSERT_EQ(log.lines.size(), 3u);
    const char* named[] = {"teapot", "Glossy", "GUI/Nowhere"};
    for (const char* n : named)
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [n](const std::string& l) { return l.find(n) != std::string::npos; }),
                  1)
            << n;
}

TEST(MeshRendererScene, SkinnedRendererResolvesItsBones) {
    auto scene = Build(json::parse(R"([
        {"name": "Belt", "components": [{"type": "SkinnedMeshRenderer", "shape": "box",
          "bones": ["./B0", "./B0/B1"], "rootBone": "./B0"}],
         "children": [{"name": "B0", "children": [{"name": "B1"}]}]}
    ])"));
    ASSERT_TRUE(scene);
    auto* s = scene->Find("Belt")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(s);
    // The paths start at the node that carries the component: "./B0/B1" on Belt is "Belt/B0/B1"
    // from the scene. The list keeps the order of the description, since bones are addressed by
    // index.
    ASSERT_EQ(s->bones.size(), 2u);
    EXPECT_EQ(s->bones[1], scene->Find("Belt/B0/B1"));
    EXPECT_EQ(s->rootBone, scene->Find("Belt/B0"));
    EXPECT_EQ(s->mesh->VertexCount(), 24u);
}

struct RendererBlendShapes : ::testing::Test {
    Node node{"Face"};
    // This initialiser uses node, so node must stay declared above it.
    MeshRenderer* r = node.AddComponent<MeshRenderer>();
    void SetUp() override {
        auto m = Mesh::Quad();
        // One delta for each of the quad's four vertices: full weight moves the whole quad by 1
        // along z. It is the only shape, so index 0 is the only valid one.
        m->AddBlendShape("Open", std::vector<glm::vec3>(4, {0, 0, 1}));
        r->mesh = m;
    }
};

TEST_F(RendererBlendShapes, WeightsMoveTheDrawnVertices) {
    // With no weight set, the renderer hands out the shared mesh itself, not a copy.
    EXPECT_EQ(r->RenderMesh(), r->mesh.get());
    EXPECT_EQ(r->BlendShapeCount(), 1);
    EXPECT_EQ(r->GetBlendShapeName(0), "Open");
    ASSERT_TRUE(r->SetBlendShapeWeight("Open", 50));
    const Mesh* drawn = r->RenderMesh();
    ASSERT_NE(drawn, r->mesh.get());
    // Weights are percentages: 50 of 100 times a delta of 1 moves the vertices from z 0 to 0.5.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(drawn->vertices[i].z, 0.5f);
    EXPECT_FLOAT_EQ(r->mesh->vertices[0].z, 0.0f);   // the shared mesh is untouched
    EXPECT_EQ(drawn->triangles, r->mesh->triangles);

    // The number is copied out before the weight changes, because the next RenderMesh may return
    // the same object, updated in place.
    const auto rev = drawn->revision;
    ASSERT_TRUE(r->SetBlendShapeWeight(0, 300));   // clamped
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 100);
    drawn = r->RenderMesh();
    EXPECT_GT(drawn->revision, rev);
    // The clamped weight of 100 gives 1.0; an unclamped 300 would give 3.0.
    EXPECT_FLOAT_EQ(drawn->vertices[2].z, 1.0f);

    // Back at zero there is nothing to deform, so the shared mesh is drawn again.
    r->SetBlendShapeWeight(0, 0);
    EXPECT_EQ(r->RenderMesh(), r->mesh.get());
}

TEST_F(RendererBlendShapes, UnknownShapesAreRefusedAndSharedMeshesKeepOwnWeights) {
    EXPECT_FALSE(r->SetBlendShapeWeight("Blink", 10));
    // Index 1 is one past the end. Setters refuse a bad index or name by returning false, and the
    // getters below answer with -1, an empty name or 0.
    EXPECT_FALSE(r->SetBlendShapeWeight(1, 10));
    EXPECT_FALSE(r->SetBlendShapeWeight(-1, 10));
    EXPECT_EQ(r->GetBlendShapeIndex("Blink"), -1);
    EXPECT_EQ(r->GetBlendShapeName(3), "");
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(7), 0);

    Node other("Other");
    auto* twin = other.AddComponent<MeshRenderer>();
    // Both renderers point at one mesh, but the weights belong to the renderer. Both are set
    // before either is read, so a weight kept in the mesh would show the same z twice.
    twin->mesh = r->mesh;
    r->SetBlendShapeWeight(0, 100);
    twin->SetBlendShapeWeight(0, 20);
    EXPECT_FLOAT_EQ(r->RenderMesh()->vertices[0].z, 1.0f);
    EXPECT_FLOAT_EQ(twin->RenderMesh()->vertices[0].z, 0.2f);
}

// --- glTF ----------------------------------------------------------------------

std::string TriangleBuffer(std::uint16_t lastIndex = 2) {
    // Layout of the 80 bytes: positions at 0 (9 floats, 36 bytes), indices at 36 (8 bytes), morph
    // deltas at 44 (36 bytes).
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The fourth index is padding: three take 6 bytes and would end at 42, while the floats after
    // them need an offset divisible by four, here 44.
    const std::uint16_t indices[4] = {0, 1, lastIndex, 0};
    const float morph[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::string bytes(80, '\0');
    std::memcpy(bytes.data(), positions, 36);
    std::memcpy(bytes.data() + 36, indices, 8);
    std::memcpy(bytes.data() + 44, morph, 36);
    return bytes;
}

// Each call returns a fresh document, so a test can damage its own copy. The second view covers 6
// bytes, the three real indices without the padding.
json TriangleGltf() {
    return json::parse(R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0, "translation": [0, 0, 5]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "targets": [{"POSITION": 2}]}],
                  "extras": {"targetNames": ["Lift"]}}],
      "buffers": [{"uri": "tri.bin", "byteLength": 80}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                      {"buffer": 0, "byteOffset": 44, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
                    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 1], "max": [0, 0, 1]}]
    })");
}

TEST(Gltf, LoadsATriangleMirroredIntoThisEnginesAxesWithItsMorphTarget) {
    ContentDir content;
    content.Write("Models/tri.bin", TriangleBuffer());
    content.Write("Models/Tri.gltf", TriangleGltf().dump());
    LogCapture log;
    const MeshPtr m = GltfLoader::Load("Models/Tri");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    ASSERT_EQ(m->VertexCount(), 3u);
    ASSERT_TRUE(m->IsValid());
    EXPECT_EQ(m->vertices[0], glm::vec3(0, 0, 5));
    // The node's translation is baked into the vertices and x is negated: (1, 0, 0) becomes (-1,
    // 0, 5).
    EXPECT_EQ(m->vertices[1], glm::vec3(-1, 0, 5));
    EXPECT_EQ(m->vertices[2], glm::vec3(0, 1, 5));
    // Negating x alone would turn the triangle around, so two indices are swapped: 0, 1, 2 becomes
    // 0, 2, 1.
    EXPECT_EQ(m->triangles, (std::vector<std::uint32_t>{0, 2, 1}));
    // glTF's front (+z, counter-clockwise) is still the front.
    for (const auto& n : m->normals) EXPECT_NEAR(n.z, 1.0f, 1e-5f);
    ASSERT_EQ(m->blendShapes.size(), 1u);
    EXPECT_EQ(m->blendShapes[0].name, "Lift");
    // Morph deltas are offsets, so the node's translation of 5 must not be added to them.
    EXPECT_EQ(m->blendShapes[0].deltaVertices[1], glm::vec3(0, 0, 1));
    EXPECT_EQ(GltfLoader::Load("Models/Tri"), m);   // shared
}

TEST(Gltf, BrokenFilesLogOneLineAndGiveAnEmptyMesh) {
    struct Case {
        const char* what;
        std::string gltf;
        std::string bin;
    };
    json pastBuffer = TriangleGltf();
    // Thirty positions of 12 bytes need 360 bytes, but the view has 36 and the whole buffer 80.
    pastBuffer["accessors"][0]["count"] = 30;
    json missingBin = TriangleGltf();
    missingBin["buffers"][0]["uri"] = "nowhere.bin";
    json badNode = TriangleGltf();
    // Only node 0 exists.
    badNode["scenes"][0]["nodes"][0] = 7;
    const Case cases[] = {
        {"not JSON", "{ this is not", TriangleBuffer()},
        {"accessor past its buffer", pastBuffer.dump(), TriangleBuffer()},
        {"missing buffer file", missingBin.dump(), ""},
        {"index past the vertices", TriangleGltf().dump(), TriangleBuffer(9)},
        {"node out of range", badNode.dump(), TriangleBuffer()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that no tri.bin from the case before is left to be
        // found.
        ContentDir content;
        content.Write("Models/Broken.gltf", c.gltf);
        if (!c.bin.empty()) content.Write("Models/tri.bin", c.bin);
        LogCapture log;
        // FromFile takes a full path with its extension, whereas Load takes a name below the
        // resource root.
        const MeshPtr m = GltfLoader::FromFile((content.root / "Models/Broken.gltf").string());
        // Failure is an empty mesh, not null, so callers can use the result without a null check.
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->Empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("Broken.gltf"), std::string::npos) << log.lines[0];
    }
}

TEST(Gltf, AMissingResourceLogsOnceAndGivesAnEmptyMesh) {
    ContentDir content;
    LogCapture log;
    const MeshPtr a = GltfLoader::Load("Models/Nothing");
    // The second call returns the same mesh and adds no line, so a failed load is remembered as
    // well.
    const MeshPtr b = GltfLoader::Load("Models/Nothing");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Empty());
    EXPECT_EQ(a, b);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Models/Nothing"), std::string::npos);
}

} // namespace
