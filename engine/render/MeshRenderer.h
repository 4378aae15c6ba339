#pragma once
// ---------------------------------------------------------------------------
// MeshRenderer: draws a mesh at its node with a material.
//
// A scene describes both (applied when the component wakes, or again by
// ApplyDescription):
//   { "type": "MeshRenderer", "shape": "roundedBox", "size": [0.3, 0.5, 0.2],
//     "radius": 0.05, "color": [0.9, 0.7, 0.1, 1], "shader": "Diffuse" }
//   { "type": "MeshRenderer", "gltf": "Models/Seat", "texture": "Textures/Seat" }
// Shapes: "box" (size), "roundedBox" (size, radius), "capsule" and
// "cylinder" (radius, height, axis), "sphere" (radius), "plane" (size x, z),
// "quad" (size x, y); segments sets the smoothness of round shapes.
//
// Blend shapes: the weights belong to the renderer (0-100 each), so a shared
// mesh can be shaped differently on each node.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    // --- What is drawn ---------------------------------------------------------
    MeshPtr mesh;                          // nullptr: nothing drawn
    MaterialPtr material;                  // never null; may be shared with other renderers

    // --- Scene description -------------------------------------------------------
    std::string shape;                     // "" (keep mesh), "box", "roundedBox", "capsule", "cylinder", "sphere", "plane", "quad"
    glm::vec3 size{1.0f};                  // metres: box sides; plane and quad use x and z (plane) or x and y (quad)
    float radius = 0.5f;                   // metres: sphere, capsule, cylinder; the edge radius of a roundedBox
    float height = 2.0f;                   // metres: capsule (with caps) and cylinder
    int axis = 1;                          // capsule and cylinder: 0 x, 1 y, 2 z
    int segments = 24;                     // round shapes: steps around (a roundedBox uses segments / 6 per edge)
    std::string gltf;                      // resource path of a .gltf or .glb file; wins over shape
    glm::vec4 color{1.0f};                 // RGBA 0-1
    std::string texture;                   // resource path of a PNG; "" none
    std::string shader = "Diffuse";        // shader kind name (Material::FindShader)
    glm::vec2 textureOffset{0.0f};
    glm::vec2 textureScale{1.0f};
    int renderQueue = -1;                  // -1: the shader's own
    std::vector<float> blendShapeWeights;  // 0-100, by blend shape index

    void Awake() override { ApplyDescription(); }
    // Builds the mesh and fills the material from the fields above. Bad
    // values (unknown shape or shader, missing file) log one line each and
    // keep the rest.
    void ApplyDescription();

    // --- Blend shapes --------------------------------------------------------------
    int BlendShapeCount() const;
    std::string GetBlendShapeName(int index) const;   // "" out of range
    int GetBlendShapeIndex(std::string_view name) const;   // -1 when missing
    float GetBlendShapeWeight(int index) const;       // 0 out of range
    // False when the mesh has no such shape; weights are clamped to 0-100.
    bool SetBlendShapeWeight(int index, float weight);
    bool SetBlendShapeWeight(std::string_view name, float weight);

    // The mesh as drawn: the shared mesh, or a private copy with the blend
    // shapes mixed in when any weight is above 0. nullptr without a mesh.
    const Mesh* RenderMesh();

    static const std::vector<MeshRenderer*>& AllRenderers() { return renderers; }
    // Unique for the life of the process (never reused, unlike addresses).
    std::uint64_t Serial() const { return serial; }

private:
    std::unique_ptr<Mesh> deformed;
    std::uint64_t deformedFromId = 0;   // Mesh::Id of the mesh the copy was made from
    std::uint64_t deformedRevision = 0;
    bool weightsChanged = true;
    static inline std::vector<MeshRenderer*> renderers;
    static inline std::uint64_t nextSerial = 0;
    const std::uint64_t serial = ++nextSerial;
};

} // namespace engine
