/*
 * Draws the scene with one shader program into an off-screen framebuffer and copies the result to
 * the window. A frame runs BeginFrame, then DrawView once per camera, then FinishFrame, and the
 * pixels can be read back only after FinishFrame has marked the frame ready. Meshes and textures
 * are uploaded on first use and again when their revision changes; meshes are freed when reported
 * released, textures after a long time unused. GL names and caches live in Impl, and every GL call
 * relies on the window's context being current.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Png.h"
#include "engine/render/ShaderPrelude.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace engine {

namespace {

// The three attribute locations are fixed here and must match the ones Prepare sets up. There is
// no version line because Compile adds the prelude.
const char* kVertexShader = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScale + uUvOffset;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// Light directions point the way the light travels, hence the minus sign in the dot product. A
// back face gets its normal turned round so that it is lit from its own side. Lighting scales the
// colour but leaves alpha alone. The two arrays hold 4 entries, so Light::kMaxLights must not
// exceed that.
const char* kFragmentShader = R"(in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uLit;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i)
            light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
        base.rgb *= light;
    }
    fragColor = base;
}
)";

// Returns 0 on failure, with the driver's log (cut at 1023 characters) in error and the shader
// object already deleted.
GLuint Compile(GLenum type, const char* body, std::string& error) {
    const GLuint s = glCreateShader(type);
    const std::string text = ShaderPrelude::Wrap(body);
    const char* source = text.c_str();
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The GL side of one mesh. A revision equal to the mesh's means the buffers are up to date; the
// sizes start at -1 so that the first upload can't be taken for one that fits existing storage.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint64_t revision = 0;
    GLsizei indexCount = 0;
    GLsizeiptr vertexBytes = -1, indexBytes = -1;   // sizes of the buffers' storage
};

struct GpuTexture {
    // Compared with a texture's address to see who the name belongs to, and never dereferenced, so
    // it may outlive the texture.
    const Texture* owner = nullptr;
    std::uint64_t lastUsedFrame = 0;
};

// Texture names unused this many frames are freed (about a minute at 60 Hz).
constexpr std::uint64_t kTextureIdleFrames = 3600;

} // namespace

struct GlRenderer::Impl {
    std::uint64_t meshStorageAllocations = 0, meshInPlaceUploads = 0;
    GLuint program = 0;
    GLint uModel = -1, uViewProjection = -1, uNormalMatrix = -1, uUvScale = -1, uUvOffset = -1, uTexture = -1,
          uColor = -1, uLit = -1, uLightCount = -1, uLightDirection = -1, uLightColor = -1, uAmbient = -1;
    GLuint whiteTexture = 0;

    GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
    // Set only once a framebuffer is complete; DrawView and FinishFrame take a width of 0 to mean
    // there is nothing to draw into.
    int fboWidth = 0, fboHeight = 0;
    bool frameReady = false;   // the framebuffer holds a finished frame

    // Keyed by mesh id rather than address, so an entry can still be found and freed after its
    // mesh is gone.
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<GLuint, GpuTexture> textures;
    std::uint64_t frame = 0;

    // Compiles, links and looks up the uniforms. If linking fails, the program name stays in the
    // member and the destructor deletes it.
    bool Build(std::string& error) {
        const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
        if (!vs) return false;
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
        if (!fs) {
            glDeleteShader(vs);
            return false;
        }
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // Attached shaders are only marked for deletion here; GL frees them together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
            error = log;
            return false;
        }
        uModel = glGetUniformLocation(program, "uModel");
        uViewProjection = glGetUniformLocation(program, "uViewProjection");
        uNormalMatrix = glGetUniformLocation(program, "uNormalMatrix");
        uUvScale = glGetUniformLocation(program, "uUvScale");
        uUvOffset = glGetUniformLocation(program, "uUvOffset");
        uTexture = glGetUniformLocation(program, "uTexture");
        uColor = glGetUniformLocation(program, "uColor");
        uLit = glGetUniformLocation(program, "uLit");
        uLightCount = glGetUniformLocation(program, "uLightCount");
        uLightDirection = glGetUniformLocation(program, "uLightDirection");
        uLightColor = glGetUniformLocation(program, "uLightColor");
        uAmbient = glGetUniformLocation(program, "uAmbient");

        // Stands in for a missing texture: multiplying by white leaves the material's colour as it
        // is, so the shader needs no untextured variant. The filters are set because GL's default
        // minifying filter expects mipmaps, which this texture lacks.
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return true;
    }

    // Makes the off-screen buffers match the window, doing nothing when the size is unchanged. A
    // resize keeps the same GL names and replaces their storage. An empty size returns false and
    // leaves what exists untouched.
    bool EnsureFramebuffer(int w, int h) {
        if (w <= 0 || h <= 0) return false;
        if (fbo && w == fboWidth && h == fboHeight) return true;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &colorBuffer);
            glGenRenderbuffers(1, &depthBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("GlRenderer: the frame buffer is incomplete");
            return false;
        }
        fboWidth = w;
        fboHeight = h;
        // New storage has undefined contents, so the frame that was readable before is gone.
        frameReady = false;
        return true;
    }

    // Returns the mesh's buffers, uploading them if the revision differs. Code that edits vertices
    // or triangles must therefore change the revision, or the old shape keeps being drawn. The
    // reference stays valid when other meshes are added, since an unordered_map doesn't move its
    // elements; Release ends it.
    GpuMesh& Prepare(const Mesh& mesh) {
        GpuMesh& g = meshes[mesh.Id()];
        if (g.vao && g.revision == mesh.revision) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        const std::size_t n = mesh.vertices.size();
        // Position, normal and UV are interleaved as 8 floats per vertex. Normal or UV lists
        // shorter than the vertex list are allowed: the missing entries become an up normal and a
        // zero UV.
        std::vector<float> data(n * 8);
        for (std::size_t i = 0; i < n; ++i) {
            float* d = &data[i * 8];
            const glm::vec3& p = mesh.vertices[i];
            const glm::vec3 nrm = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
            const glm::vec2 t = i < mesh.uv.size() ? mesh.uv[i] : glm::vec2(0.0f);
            d[0] = p.x; d[1] = p.y; d[2] = p.z;
            d[3] = nrm.x; d[4] = nrm.y; d[5] = nrm.z;
            d[6] = t.x; d[7] = t.y;
        }
        // Indices past the vertices would read outside the buffer.
        std::vector<std::uint32_t> indices;
        // Whole triangles are kept or dropped together, so one bad index can't shift those after
        // it. One or two leftover indices are ignored: a list of 7 gives the triangles at 0 and 3
        // and stops, because 6 + 2 is not below 7.
        indices.reserve(mesh.triangles.size());
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
            if (mesh.triangles[t] < n && mesh.triangles[t + 1] < n && mesh.triangles[t + 2] < n)
                indices.insert(indices.end(), {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]});
        // The vertex array must be bound before the index buffer, because it is the vertex array
        // that records the index buffer binding.
        glBindVertexArray(g.vao);
        // A mesh edited in place with the same counts (a rebuilt wire) keeps
        // its buffers' storage and only has it overwritten.
        const auto vertexBytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
        // Each buffer is judged on its own. With 100 vertices the vertex data is 3200 bytes; if an
        // edit keeps that but adds a triangle, the vertices are overwritten in place and only the
        // index buffer gets new storage.
        const auto indexBytes = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        if (vertexBytes == g.vertexBytes && vertexBytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, data.data());
        else glBufferData(GL_ARRAY_BUFFER, vertexBytes, data.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        if (indexBytes == g.indexBytes && indexBytes > 0) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices.data());
        else glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices.data(), GL_DYNAMIC_DRAW);
        // Counts once per upload, not per buffer: it is in place only if both buffers kept their
        // storage. The old sizes are needed here, so they are updated afterwards.
        if (vertexBytes == g.vertexBytes && indexBytes == g.indexBytes && vertexBytes > 0 && indexBytes > 0) ++meshInPlaceUploads;
        else ++meshStorageAllocations;
        g.vertexBytes = vertexBytes;
        g.indexBytes = indexBytes;
        // One vertex is 32 bytes, with the normal at byte 12 and the UV at byte 24.
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        // Unbinding keeps a later index buffer binding from being recorded in this mesh's vertex
        // array.
        glBindVertexArray(0);
        g.revision = mesh.revision;
        g.indexCount = static_cast<GLsizei>(indices.size());
        const_cast<Mesh&>(mesh).gpuResident = true;
        return g;
    }

    // An id without an entry is ignored, as for a mesh that was released without ever being drawn.
    void Release(std::uint64_t id) {
        auto it = meshes.find(id);
        if (it == meshes.end()) return;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        meshes.erase(it);
    }

    // A freed texture object still holds its old name. If it is drawn again, Upload finds no entry
    // for that name, or one with another owner, and makes a new one.
    void CollectIdleTextures() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsedFrame > kTextureIdleFrames) {
                glDeleteTextures(1, &it->first);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The finished frame, rows bottom first, opaque.
    bool Read(std::vector<std::uint8_t>& rgba) {
        // Refuses while a frame is being drawn, so a half-drawn picture is never handed out.
        if (!fbo || !frameReady) return false;
        rgba.assign(static_cast<std::size_t>(fboWidth) * fboHeight * 4, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, fboWidth, fboHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Opaque materials write their texture's alpha into the buffer, so it is overwritten to
        // keep the picture from having holes.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        return true;
    }
};

// On failure the half-built renderer is destroyed on return, and its destructor frees whatever
// Build had made.
std::unique_ptr<GlRenderer> GlRenderer::Create(Window& window) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(window));
    std::string error;
    if (!r->impl->Build(error)) {
        Log::Error("GlRenderer: shaders could not be built: " + error);
        return nullptr;
    }
    return r;
}

// The context is made current here because Build, which runs next, already calls GL.
GlRenderer::GlRenderer(Window& w) : window(w), impl(std::make_unique<Impl>()) { window.MakeCurrent(); }

// Deleting GL names needs this window's context current, so the window must still exist when the
// renderer goes.
GlRenderer::~GlRenderer() {
    window.MakeCurrent();
    for (auto& [id, g] : impl->meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [name, t] : impl->textures) glDeleteTextures(1, &name);
    if (impl->whiteTexture) glDeleteTextures(1, &impl->whiteTexture);
    if (impl->fbo) {
        glDeleteFramebuffers(1, &impl->fbo);
        glDeleteRenderbuffers(1, &impl->colorBuffer);
        glDeleteRenderbuffers(1, &impl->depthBuffer);
    }
    if (impl->program) glDeleteProgram(impl->program);
}

int GlRenderer::Width() const { return window.Width(); }
int GlRenderer::Height() const { return window.Height(); }

// Returns the GL name for the texture, uploading when the revision differs, or 0 when there are no
// pixels to be had. Being called for a drawn item also marks the texture as used in this frame,
// which keeps CollectIdleTextures from freeing it.
std::uint32_t GlRenderer::Upload(Texture& texture) {
    if (!texture.EnsurePixels()) return 0;
    auto it = impl->textures.find(texture.gpuHandle);
    // A copied texture carries its original's name: it needs one of its own.
    if (texture.gpuHandle == 0 || it == impl->textures.end() || it->second.owner != &texture) {
        // The original's entry is left alone, so both textures draw from their own names. The
        // uploaded revision is reset because a copy carries that too, and would otherwise count as
        // uploaded while its new name has no pixels.
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.gpuHandle = name;
        texture.uploadedRevision = 0;
        it = impl->textures.insert_or_assign(name, GpuTexture{&texture, impl->frame}).first;
    }
    it->second.lastUsedFrame = impl->frame;
    if (texture.uploadedRevision != texture.revision) {
        glBindTexture(GL_TEXTURE_2D, texture.gpuHandle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.pixels.data());
        const bool mips = texture.mipmaps;
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        // Filter, wrap and mipmap settings are applied only along with the pixels, so changing one
        // takes effect once the revision changes. The mipmap filters are chosen only when mipmaps
        // exist; without them GL treats the texture as incomplete and it doesn't sample properly.
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        switch (texture.filter) {
        case Texture::Filter::Point:
            minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            magFilter = GL_NEAREST;
            break;
        case Texture::Filter::Bilinear: minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
        case Texture::Filter::Trilinear: minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        const GLint wrap = texture.wrap == Texture::Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        texture.uploadedRevision = texture.revision;
    }
    return texture.gpuHandle;
}

// Starts a frame: frees what is no longer needed, fits the framebuffer to the window and clears
// it. The context comes first because the releases below already delete GL objects.
void GlRenderer::BeginFrame() {
    window.MakeCurrent();
    ++impl->frame;
    for (std::uint64_t id : Mesh::TakeReleased()) impl->Release(id);
    // Looking every 600 frames keeps the scan cheap. With the limit of 3600, a texture goes
    // between 3601 and 4200 frames after its last use.
    if (impl->frame % 600 == 0) impl->CollectIdleTextures();
    lastDrawCalls = 0;
    lastTriangles = 0;
    impl->frameReady = false;
    if (!impl->EnsureFramebuffer(window.Width(), window.Height())) return;
    glBindFramebuffer(GL_FRAMEBUFFER, impl->fbo);
    glViewport(0, 0, impl->fboWidth, impl->fboHeight);
    // Until a camera clears it, the frame is black rather than last frame's.
    glDisable(GL_SCISSOR_TEST);
    // A clear obeys the scissor box and the write masks, so all of them are opened first;
    // otherwise parts of the old frame would stay.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Nothing to do: BeginFrame has already cleared the frame to black.
void GlRenderer::DrawWithoutCamera() {}

// Draws one camera's items in the order given, which decides how blended ones layer. The GL state
// it depends on is set again on each call, so nothing left over from other drawing carries in.
void GlRenderer::DrawView(const View& view) {
    if (!impl->fbo || impl->fboWidth <= 0) return;
    const Camera& camera = *view.camera;
    glBindFramebuffer(GL_FRAMEBUFFER, impl->fbo);
    glViewport(0, 0, impl->fboWidth, impl->fboHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Nothing keeps both colour and depth from earlier cameras, while Depth keeps the picture but
    // lets this camera draw over it whatever the distance. The background's alpha is ignored and
    // the frame stays opaque.
    if (camera.clearFlags == Camera::ClearFlags::SolidColor) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == Camera::ClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    glUseProgram(impl->program);
    // Read from right to left: world to eye space, then eye to clip space.
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    glUniformMatrix4fv(impl->uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(impl->uTexture, 0);
    glm::vec3 directions[Light::kMaxLights], colors[Light::kMaxLights];
    int lightCount = 0;
    // Takes the first active lights in list order until the arrays are full; inactive ones use up
    // no slot.
    for (const Light* l : Light::AllLights()) {
        if (lightCount == Light::kMaxLights) break;
        if (!l->IsActiveAndEnabled()) continue;
        directions[lightCount] = l->Direction();
        colors[lightCount] = glm::vec3(l->color) * l->intensity;
        ++lightCount;
    }
    glUniform1i(impl->uLightCount, lightCount);
    // Without lights the arrays are uninitialised, so they are not sent; the count of 0 keeps the
    // shader from reading its own.
    if (lightCount > 0) {
        glUniform3fv(impl->uLightDirection, lightCount, glm::value_ptr(directions[0]));
        glUniform3fv(impl->uLightColor, lightCount, glm::value_ptr(colors[0]));
    }
    glUniform3fv(impl->uAmbient, 1, glm::value_ptr(glm::vec3(Light::ambientColor)));

    // Fronts are clockwise on the screen (see Mesh); set per object below.
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawItem& item : view.items) {
        const ShaderKind kind = item.shader;
        // Blended items are hidden by nearer solid ones but write no depth, so they don't hide
        // what is drawn behind them later. Overlay skips the depth test and so shows over
        // everything drawn before it.
        const bool blend = Material::Blends(kind);
        if (kind == ShaderKind::Overlay) glDisable(GL_DEPTH_TEST);
        else glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(blend ? GL_FALSE : GL_TRUE);
        if (blend) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the frame stays opaque. Source alpha 0.25 over an
            // opaque pixel mixes the colour 25 to 75, while alpha becomes 0.25 + 1 * 0.75 = 1.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        if (kind == ShaderKind::Sky || kind == ShaderKind::Overlay) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);

        const Material& m = *item.material;
        glm::vec4 color = m.color;
        // An unblended material is solid whatever alpha its colour carries.
        if (!blend) color.a = 1.0f;
        glUniform4fv(impl->uColor, 1, glm::value_ptr(color));
        glUniform1i(impl->uLit, Material::Lit(kind) ? 1 : 0);
        glUniform2fv(impl->uUvScale, 1, glm::value_ptr(m.mainTextureScale));
        glUniform2fv(impl->uUvOffset, 1, glm::value_ptr(m.mainTextureOffset));
        GLuint tex = m.mainTexture ? Upload(*m.mainTexture) : 0;
        // Bound after Upload, which may itself have bound a texture, and needed even when it did
        // not upload. A result of 0 falls back to white.
        glBindTexture(GL_TEXTURE_2D, tex ? tex : impl->whiteTexture);

        glUniformMatrix4fv(impl->uModel, 1, GL_FALSE, glm::value_ptr(item.model));
        // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x
        // scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the
        // surface direction (1, -1, 0) stretched to (2, -1, 0). A node flattened to zero scale has
        // no inverse, so its plain matrix is used.
        const glm::mat3 linear(item.model);
        const float det = glm::determinant(linear);
        const glm::mat3 normalMatrix = std::fabs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        glUniformMatrix3fv(impl->uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        // A mirrored node (negative scale) turns its triangles around.
        glFrontFace(det < 0.0f ? GL_CCW : GL_CW);

        // Prepare leaves no vertex array bound after an upload, so the bind has to follow it. A
        // mesh with no usable triangles is skipped and not counted as a draw call.
        const GpuMesh& g = impl->Prepare(*item.mesh);
        if (g.indexCount == 0) continue;
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++lastDrawCalls;
        lastTriangles += g.indexCount / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // With depth writes left off, the next depth clear would do nothing.
    glDepthMask(GL_TRUE);
}

// Ends the frame in a fixed order: overlays, then the screenshot, then the copy to the window. A
// screenshot therefore includes the overlays.
void GlRenderer::FinishFrame() {
    if (!impl->fbo || impl->fboWidth <= 0) {
        const std::string shot = TakePendingScreenshot();
        if (!shot.empty()) Log::Error("Screenshot \"" + shot + "\" not taken: the window has no drawable area");
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, impl->fbo);
    glViewport(0, 0, impl->fboWidth, impl->fboHeight);
    RunOverlays();
    // Must come before the screenshot, because Read refuses a frame that isn't marked ready.
    impl->frameReady = true;
    const std::string shot = TakePendingScreenshot();
    if (!shot.empty()) Screenshot(shot);

    // Framebuffer 0 is the window's own. Source and target rectangles are the same size, so the
    // copy doesn't scale. The off-screen buffer keeps the picture after the swap, which is why it
    // can still be read until the next BeginFrame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, impl->fboWidth, impl->fboHeight, 0, 0, impl->fboWidth, impl->fboHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    window.Swap();
    glBindFramebuffer(GL_FRAMEBUFFER, impl->fbo);
}

bool GlRenderer::Screenshot(const std::string& pngPath) {
    std::vector<std::uint8_t> rgba;
    if (!impl->Read(rgba)) {
        Log::Error("Screenshot \"" + pngPath + "\" not taken: no finished frame yet");
        return false;
    }
    // GL delivers the bottom row first, while a PNG file starts with the top one.
    Png::FlipRows(rgba, impl->fboWidth, impl->fboHeight);
    return Png::Write(pngPath, impl->fboWidth, impl->fboHeight, rgba);
}

// Hands the finished frame out as a texture, or nullptr if there is none. Unlike in Screenshot the
// rows stay bottom first, the order in which Upload passes pixels back to GL.
std::shared_ptr<Texture> GlRenderer::ReadFrame() {
    auto t = std::make_shared<Texture>();
    if (!impl->Read(t->pixels)) return nullptr;
    t->width = impl->fboWidth;
    t->height = impl->fboHeight;
    t->source = "frame";
    return t;
}

// Both counters run from the renderer's creation and are not reset per frame, so compare two
// readings to see what a frame cost.
std::uint64_t GlRenderer::MeshStorageAllocations() const { return impl->meshStorageAllocations; }
std::uint64_t GlRenderer::MeshInPlaceUploads() const { return impl->meshInPlaceUploads; }

} // namespace engine
