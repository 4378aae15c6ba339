#pragma once
// ---------------------------------------------------------------------------
// GltfLoader: one Mesh from a glTF 2.0 file (.gltf or .glb). Every triangle
// primitive of the default scene is merged, placed by its node transforms;
// morph targets become blend shapes (named by the mesh's "targetNames").
// glTF is right-handed with +x to the left of a model facing +z; x is
// mirrored so models face +z here too. Images and materials are ignored: the
// renderer's material shades the mesh.
//
// A missing or malformed file logs one line and gives an empty mesh.
// ---------------------------------------------------------------------------
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class GltfLoader {
public:
    // By resource path ("Models/Seat": tries .glb then .gltf); the same path
    // gives the same shared mesh.
    static MeshPtr Load(const std::string& resourcePath);
    // Reads a file; never null.
    static MeshPtr FromFile(const std::string& file);
};

} // namespace engine
