/*
 * Turns a renderer's described fields into a mesh and material, and supplies the mesh to draw with
 * its blend shapes mixed in. ApplyDescription must run again after those fields change.
 * Deformation goes into a mesh owned by this renderer, because the source may be shared. The
 * static list tracks renderers from construction to destruction.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatcher.h"

#include <map>
#include <string>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/GltfLoader.h"

namespace engine {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Any value other than 0 and 2 means Y.
Mesh::Axis ToAxis(int axis) {
    switch (axis) {
    case 0: return Mesh::Axis::X;
    case 2: return Mesh::Axis::Z;
    default: return Mesh::Axis::Y;
    }
}
} // namespace

// ApplyDescription writes through this pointer without a null check, so a replacement must not be
// null.
MeshRenderer::MeshRenderer() : material(std::make_shared<Material>()) { renderers.push_back(this); }

MeshRenderer::~MeshRenderer() {
    renderers.erase(std::remove(renderers.begin(), renderers.end(), this), renderers.end());
    StaticBatcher::Forget(this);
}

void MeshRenderer::ApplyDescription() {
    const std::string where = "MeshRenderer on \"" + (node ? node->name : std::string("?")) + "\"";
    // A glTF path takes precedence over a shape; with neither, the current mesh stays.
    if (!gltf.empty()) {
        mesh = GltfLoader::Load(gltf);
    } else if (!shape.empty()) {
        const std::string s = Lower(shape);
        // Scaled for some shapes: 24 gives 4 corner segments for a rounded box and 16 rings for a
        // sphere.
        const int round = std::max(segments, 3);
        // A cabin repeats the same parts dozens of times: one mesh per
        // distinct shape, shared (procedural meshes are never changed in
        // place) and freed with the last renderer that uses it.
        static std::map<std::string, std::weak_ptr<Mesh>> shared;
        // Every parameter goes into the key, even those the shape ignores, so two boxes with
        // different radii do not share a mesh.
        std::string key = s;
        for (float f : {size.x, size.y, size.z, radius, height}) key += '|' + std::to_string(f);
        key += '|' + std::to_string(axis) + '|' + std::to_string(round);
        // The map holds weak pointers, so lock gives null once the last user is gone and the shape
        // is built again.
        if (auto it = shared.find(key); it != shared.end()) mesh = it->second.lock();
        else mesh = nullptr;
        if (mesh) {
            // Found: nothing to build.
        } else if (s == "box" || s == "cube") mesh = Mesh::Box(size);
        else if (s == "roundedbox") mesh = Mesh::RoundedBox(size, radius, std::max(1, round / 6));
        else if (s == "capsule") mesh = Mesh::Capsule(radius, height, ToAxis(axis), round);
        else if (s == "cylinder") mesh = Mesh::Cylinder(radius, height, ToAxis(axis), round);
        else if (s == "sphere") mesh = Mesh::Sphere(radius, round, std::max(2, round * 2 / 3));
        else if (s == "plane") mesh = Mesh::Plane({size.x, size.z});
        else if (s == "quad") mesh = Mesh::Quad({size.x, size.y});
        else Log::Warning(where + ": unknown shape \"" + shape + "\"");
        if (mesh) {
            // Expired entries are cleared only once the map has grown past 4096; meshes still in
            // use stay listed.
            if (shared.size() > 4096) std::erase_if(shared, [](const auto& e) { return e.second.expired(); });
            shared[key] = mesh;
        }
    }

    if (auto kind = Material::FindShader(shader)) {
        // The material is changed in place, so others holding the same pointer see the new values
        // too.
        material->shader = *kind;
    } else {
        Log::Warning(where + ": unknown shader \"" + shader + "\", using Diffuse");
        material->shader = ShaderKind::LitColor;
    }
    material->color = color;
    material->mainTexture = texture.empty() ? nullptr : Texture::Load(texture);
    material->mainTextureOffset = textureOffset;
    material->mainTextureScale = textureScale;
    material->renderQueue = renderQueue;
    weightsChanged = true;
}

int MeshRenderer::BlendShapeCount() const { return mesh ? static_cast<int>(mesh->blendShapes.size()) : 0; }

std::string MeshRenderer::GetBlendShapeName(int index) const {
    if (index < 0 || index >= BlendShapeCount()) return "";
    return mesh->blendShapes[static_cast<std::size_t>(index)].name;
}

int MeshRenderer::GetBlendShapeIndex(std::string_view name) const { return mesh ? mesh->GetBlendShapeIndex(name) : -1; }

// An index whose weight was never set reads as 0, like one out of range.
float MeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(blendShapeWeights.size())) return 0.0f;
    return blendShapeWeights[static_cast<std::size_t>(index)];
}

bool MeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= BlendShapeCount()) return false;
    const auto i = static_cast<std::size_t>(index);
    // Grows only as far as needed, with 0 for the shapes in between.
    if (blendShapeWeights.size() <= i) blendShapeWeights.resize(i + 1, 0.0f);
    const float w = std::clamp(weight, 0.0f, 100.0f);
    // An unchanged weight leaves the flag alone, which spares RenderMesh a rebuild.
    if (blendShapeWeights[i] != w) {
        blendShapeWeights[i] = w;
        weightsChanged = true;
    }
    return true;
}

bool MeshRenderer::SetBlendShapeWeight(std::string_view name, float weight) {
    // An unknown name becomes -1, which the index version rejects with false.
    return SetBlendShapeWeight(GetBlendShapeIndex(name), weight);
}

const Mesh* MeshRenderer::RenderMesh() {
    if (!mesh) return nullptr;
    const bool anyWeight =
        std::any_of(blendShapeWeights.begin(), blendShapeWeights.end(), [](float w) { return w > 0.0f; });
    // Without an active weight the source itself is drawn, and no deformed copy is made.
    if (!anyWeight || mesh->blendShapes.empty()) return mesh.get();
    // Comparing both id and revision catches a swapped mesh as well as one edited in place.
    if (!deformed || weightsChanged || deformedFromId != mesh->Id() || deformedRevision != mesh->revision) {
        if (!deformed) deformed = std::make_unique<Mesh>();
        deformed->name = mesh->name;
        mesh->ApplyBlendShapes(blendShapeWeights, deformed->vertices, deformed->normals);
        // Weights move only positions and normals, so uv and triangles are copied again only when
        // the source differs.
        if (deformedFromId != mesh->Id() || deformedRevision != mesh->revision) {
            deformed->uv = mesh->uv;
            deformed->triangles = mesh->triangles;
        }
        // Raises the copy's revision, so the renderer uploads the new positions.
        deformed->MarkChanged();
        deformedFromId = mesh->Id();
        deformedRevision = mesh->revision;
        weightsChanged = false;
    }
    return deformed.get();
}

} // namespace engine
