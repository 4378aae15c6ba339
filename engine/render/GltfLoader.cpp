/*
 * Turns a glTF file into one Mesh by walking the scene's node tree and appending each triangle
 * primitive, with its node's transform baked into the vertices and x negated. Load looks in a
 * cache shared by all threads and calls FromFile on a miss; FromFile parses the file with tinygltf
 * and hands the model to a Merger. The Merger's AddNode and AddMesh calls must all come before its
 * single Finish call. Malformed data is thrown as a Failure from any depth and ends in FromFile as
 * a log line and an empty mesh, so callers get a mesh and not null.
 */
#include "engine/render/GltfLoader.h"

#include <cstring>
#include <map>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

// Thrown by View and Merger and caught in FromFile. It does not derive from std::exception, so a
// handler has to name it.
struct Failure {
    std::string why;
};

// The bytes of element i of an accessor, checked against its buffer.
class View {
public:
    // Checks every index on the way from accessor to buffer view to buffer, because they come
    // straight from the file. At() does no check of its own, so callers keep i below Count(). The
    // view points into the model, which must outlive it unchanged.
    View(const tinygltf::Model& model, int accessorIndex) {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size()))
            throw Failure{"accessor index out of range"};
        acc = &model.accessors[accessorIndex];
        if (acc->sparse.isSparse) throw Failure{"sparse accessors are not supported"};
        if (acc->bufferView < 0 || acc->bufferView >= static_cast<int>(model.bufferViews.size()))
            throw Failure{"buffer view index out of range"};
        const tinygltf::BufferView& bv = model.bufferViews[acc->bufferView];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(model.buffers.size()))
            throw Failure{"buffer index out of range"};
        const auto& data = model.buffers[bv.buffer].data;
        // ByteStride gives the packed element size when the buffer view sets no stride, and -1 for
        // a layout it cannot accept, which the test below turns into a Failure.
        const int stride = acc->ByteStride(bv);
        const int comp = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc->componentType));
        const int n = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc->type));
        if (stride <= 0 || comp <= 0 || n <= 0) throw Failure{"accessor with an invalid layout"};
        elementSize = static_cast<std::size_t>(comp) * n;
        this->stride = static_cast<std::size_t>(stride);
        start = bv.byteOffset + acc->byteOffset;
        // The last element needs only its own bytes, not a full stride. Three 12-byte elements at
        // stride 16 end at start + 32 + 12 = start + 44; asking for 48 would refuse valid
        // interleaved data. A count of 0 is split off because count - 1 would wrap.
        const std::size_t end = acc->count == 0 ? start : start + this->stride * (acc->count - 1) + elementSize;
        if (end > data.size() || end > bv.byteOffset + bv.byteLength) throw Failure{"accessor reaches past its buffer"};
        base = data.data();
    }
    std::size_t Count() const { return acc->count; }
    int Type() const { return acc->type; }
    int ComponentType() const { return acc->componentType; }
    const unsigned char* At(std::size_t i) const { return base + start + stride * i; }

    // Copied with memcpy because the bytes need not be aligned for float. It reads 12 bytes
    // whatever the accessor's type is, so use it on views that came through FloatView.
    glm::vec3 Vec3(std::size_t i) const {
        float f[3];
        std::memcpy(f, At(i), sizeof f);
        return {f[0], f[1], f[2]};
    }
    glm::vec2 Vec2(std::size_t i) const {
        float f[2];
        std::memcpy(f, At(i), sizeof f);
        return {f[0], f[1]};
    }
    std::uint32_t Index(std::size_t i) const {
        switch (acc->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *At(i);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, At(i), sizeof v);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, At(i), sizeof v);
            return v;
        }
        default: throw Failure{"indices of an unsupported type"};
        }
    }

private:
    const tinygltf::Accessor* acc = nullptr;
    const unsigned char* base = nullptr;
    std::size_t start = 0, stride = 0, elementSize = 0;
};

// Vec2() and Vec3() rely on this check of type and component type. Integer texture coordinates,
// which glTF also allows, are refused here.
View FloatView(const tinygltf::Model& model, int index, int type, const char* what) {
    View v(model, index);
    if (v.Type() != type || v.ComponentType() != TINYGLTF_COMPONENT_TYPE_FLOAT)
        throw Failure{std::string(what) + " must be float vectors"};
    return v;
}

// A full matrix takes precedence; glTF stores it by columns, as glm does. Otherwise the result is
// translation * rotation * scale, so scale acts first: with scale 2 and translation (1,0,0), the
// point (1,0,0) goes to (3,0,0). Absent parts count as identity.
glm::mat4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        float m[16];
        for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(n.matrix[i]);
        return glm::make_mat4(m);
    }
    glm::mat4 t(1.0f);
    if (n.translation.size() == 3)
        t = glm::translate(t, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    if (n.rotation.size() == 4)   // glTF order x, y, z, w
        t *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3) t = glm::scale(t, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return t;
}

// Between primitives, out's vertices, normals and uv have equal lengths, and so does every shape
// array. Each branch of AddMesh that lacks data pads with zeros to keep this true.
struct Merger {
    const tinygltf::Model& model;
    Mesh& out;
    // Indexed by shape, then by merged vertex; the entries are offsets from the base mesh, not
    // positions.
    std::vector<std::vector<glm::vec3>> shapeVertices, shapeNormals;
    std::vector<std::string> shapeNames;

    // Changes glTF's right-handed space to a left-handed one. It is applied after the node
    // transform, which is defined in glTF space, and to offsets and normals as well as positions.
    static glm::vec3 Mirror(const glm::vec3& v) { return {-v.x, v.y, v.z}; }

    // Runs once for each node that uses the mesh, so a mesh placed by two nodes is copied twice
    // with different transforms.
    void AddMesh(const tinygltf::Mesh& mesh, const glm::mat4& transform) {
        const glm::mat3 linear(transform);
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // scale (2,1,1) turns the normal (1,1,0) into (0.5,1,0) before normalizing.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        if (mesh.extras.Has("targetNames")) {
            const auto& names = mesh.extras.Get("targetNames");
            // Names already held win, and a later mesh only extends the list: with A, B held, a
            // mesh naming C, D, E adds just E.
            for (std::size_t i = 0; i < names.ArrayLen(); ++i)
                if (names.Get(static_cast<int>(i)).IsString() && i >= shapeNames.size())
                    shapeNames.push_back(names.Get(static_cast<int>(i)).Get<std::string>());
        }
        for (const auto& prim : mesh.primitives) {
            // Mode -1 means unset, which glTF defines as triangles. Strips, fans, lines and points
            // are skipped without an error.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) throw Failure{"a primitive without positions"};
            const View positions = FloatView(model, pos->second, TINYGLTF_TYPE_VEC3, "positions");
            // Where this primitive's vertices begin in the merged mesh; its indices count from 0
            // and are shifted by this.
            const std::size_t first = out.vertices.size();
            const std::size_t count = positions.Count();
            for (std::size_t i = 0; i < count; ++i)
                out.vertices.push_back(Mirror(glm::vec3(transform * glm::vec4(positions.Vec3(i), 1.0f))));
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
                const View normals = FloatView(model, it->second, TINYGLTF_TYPE_VEC3, "normals");
                if (normals.Count() != count) throw Failure{"normal count differs from vertex count"};
                for (std::size_t i = 0; i < count; ++i) {
                    const glm::vec3 n = normalMatrix * normals.Vec3(i);
                    // A zero normal stays zero, since normalizing it would divide by zero.
                    out.normals.push_back(Mirror(glm::length(n) > 0.0f ? glm::normalize(n) : n));
                }
            } else {
                out.normals.resize(out.vertices.size(), glm::vec3(0.0f));   // recomputed below
                // One primitive without normals is enough to make Finish call RecalculateNormals
                // on the merged mesh.
                missingNormals = true;
            }
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
                const View uvs = FloatView(model, it->second, TINYGLTF_TYPE_VEC2, "texture coordinates");
                if (uvs.Count() != count) throw Failure{"texture coordinate count differs from vertex count"};
                // glTF's v runs down from the image's top edge.
                for (std::size_t i = 0; i < count; ++i) {
                    const glm::vec2 t = uvs.Vec2(i);
                    out.uv.emplace_back(t.x, 1.0f - t.y);
                }
            } else {
                out.uv.resize(out.vertices.size(), glm::vec2(0.0f));
            }
            // Mirroring x turns the winding; swapping two corners turns it back.
            auto addTriangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                // Tested before the shift, so an index cannot reach into another primitive's
                // vertices. With first = 100, corners 0, 1, 2 are stored as 100, 102, 101.
                if (a >= count || b >= count || c >= count) throw Failure{"an index past the vertex count"};
                const auto f = static_cast<std::uint32_t>(first);
                out.triangles.insert(out.triangles.end(), {f + a, f + c, f + b});
            };
            if (prim.indices >= 0) {
                const View idx(model, prim.indices);
                // Writing i + 2 < Count() avoids a subtraction that would wrap for short lists,
                // and it drops leftovers: 7 indices give 2 triangles.
                for (std::size_t i = 0; i + 2 < idx.Count(); i += 3) addTriangle(idx.Index(i), idx.Index(i + 1), idx.Index(i + 2));
            } else {
                for (std::size_t i = 0; i + 2 < count; i += 3)
                    addTriangle(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1),
                                static_cast<std::uint32_t>(i + 2));
            }
            // Morph targets: pad every shape to the vertices so far.
            if (prim.targets.size() > shapeVertices.size()) {
                // Vertices merged earlier do not move in a newly met shape. If 100 vertices
                // without targets precede a primitive of 50 with two targets, both shapes start
                // with 100 zeros and end at 150 entries.
                shapeVertices.resize(prim.targets.size(), std::vector<glm::vec3>(first, glm::vec3(0.0f)));
                shapeNormals.resize(prim.targets.size(), std::vector<glm::vec3>(first, glm::vec3(0.0f)));
            }
            for (std::size_t s = 0; s < shapeVertices.size(); ++s) {
                shapeVertices[s].resize(first, glm::vec3(0.0f));
                shapeNormals[s].resize(first, glm::vec3(0.0f));
                // A primitive with fewer targets than the shapes so far still adds count zero
                // offsets to the rest.
                const bool has = s < prim.targets.size();
                std::vector<glm::vec3> dv(count, glm::vec3(0.0f)), dn(count, glm::vec3(0.0f));
                if (has) {
                    const auto& target = prim.targets[s];
                    if (auto it = target.find("POSITION"); it != target.end()) {
                        const View d = FloatView(model, it->second, TINYGLTF_TYPE_VEC3, "morph positions");
                        if (d.Count() != count) throw Failure{"morph target size differs from vertex count"};
                        // An offset is a difference between positions, so the node's translation
                        // must not be added; hence linear, not transform.
                        for (std::size_t i = 0; i < count; ++i) dv[i] = Mirror(linear * d.Vec3(i));
                    }
                    if (auto it = target.find("NORMAL"); it != target.end()) {
                        const View d = FloatView(model, it->second, TINYGLTF_TYPE_VEC3, "morph normals");
                        if (d.Count() != count) throw Failure{"morph target size differs from vertex count"};
                        for (std::size_t i = 0; i < count; ++i) dn[i] = Mirror(normalMatrix * d.Vec3(i));
                    }
                }
                shapeVertices[s].insert(shapeVertices[s].end(), dv.begin(), dv.end());
                shapeNormals[s].insert(shapeNormals[s].end(), dn.begin(), dn.end());
            }
        }
    }

    void AddNode(int index, const glm::mat4& parent, int depth) {
        if (index < 0 || index >= static_cast<int>(model.nodes.size())) throw Failure{"node index out of range"};
        // Roots have depth 0. Without this limit, a node that lists itself among its descendants
        // would recurse until the stack overflows.
        if (depth > 64) throw Failure{"node hierarchy too deep (a cycle?)"};
        const tinygltf::Node& n = model.nodes[index];
        const glm::mat4 world = parent * NodeMatrix(n);
        if (n.mesh >= 0) {
            if (n.mesh >= static_cast<int>(model.meshes.size())) throw Failure{"mesh index out of range"};
            AddMesh(model.meshes[n.mesh], world);
        }
        for (int c : n.children) AddNode(c, world, depth + 1);
    }

    // Call once, after the last primitive: the shape arrays are moved into the mesh. A shape
    // without a name is called after its index, such as "Shape2".
    void Finish() {
        for (std::size_t s = 0; s < shapeVertices.size(); ++s) {
            shapeVertices[s].resize(out.vertices.size(), glm::vec3(0.0f));
            shapeNormals[s].resize(out.vertices.size(), glm::vec3(0.0f));
            const std::string name = s < shapeNames.size() ? shapeNames[s] : "Shape" + std::to_string(s);
            out.AddBlendShape(name, std::move(shapeVertices[s]), std::move(shapeNormals[s]));
        }
        if (missingNormals)
            out.RecalculateNormals();
        else
            out.MarkChanged();
    }

    bool missingNormals = false;
};

// Embedded images are not needed: materials come from the scene.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Returning false would make tinygltf fail the whole file.
    return true;
}

// Guards cache, and is held for the lookup and the insertion but not while a file is parsed.
std::mutex cacheMutex;
std::map<std::string, MeshPtr> cache;

} // namespace

// Parses the file on every call, without the cache. On failure the returned mesh is empty but
// still carries the file name.
MeshPtr GltfLoader::FromFile(const std::string& file) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = file;
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    std::string err, warn;
    // The size test keeps size() - 4 from wrapping on short names. The comparison is
    // case-sensitive, so ".GLB" goes to the text reader.
    const bool binary = file.size() >= 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    bool ok = false;
    try {
        ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file) : loader.LoadASCIIFromFile(&model, &err, &warn, file);
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        // Keeps the message on a single log line.
        for (auto& c : err)
            if (c == '\n') c = ' ';
        Log::Error("Mesh \"" + file + "\" could not be read: " + (err.empty() ? "not a glTF file" : err));
        return mesh;
    }
    Merger merger{model, *mesh, {}, {}, {}};
    try {
        // defaultScene is -1 when the file names none, and scene 0 is then used. A file without
        // scenes has its meshes added untransformed.
        int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (sceneIndex < static_cast<int>(model.scenes.size())) {
            for (int n : model.scenes[sceneIndex].nodes) merger.AddNode(n, glm::mat4(1.0f), 0);
        } else {
            for (const auto& m : model.meshes) merger.AddMesh(m, glm::mat4(1.0f));
        }
        merger.Finish();
    } catch (const Failure& f) {
        Log::Error("Mesh \"" + file + "\" is malformed: " + f.why);
        // A fresh mesh, because the first may already hold primitives merged before the failure.
        auto empty = std::make_shared<Mesh>();
        empty->name = file;
        return empty;
    }
    return mesh;
}

// Callers asking for the same path share one cached Mesh, so a change made through one pointer
// shows in the others.
MeshPtr GltfLoader::Load(const std::string& resourcePath) {
    // The root is part of the key, so the same path under another resource root is loaded
    // separately.
    const std::string key = Resources::Root().string() + '\n' + resourcePath;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    MeshPtr mesh;
    if (auto file = Resources::Find(resourcePath, {".glb", ".gltf"})) {
        mesh = FromFile(file->string());
    } else {
        Log::Error("Mesh \"" + resourcePath + "\" not found");
        mesh = std::make_shared<Mesh>();
        mesh->name = resourcePath;
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    // Empty meshes from missing or malformed files are stored too, so later calls return them
    // without trying again. emplace leaves an entry that another thread stored first.
    cache.emplace(key, mesh);
    return mesh;
}

} // namespace engine
