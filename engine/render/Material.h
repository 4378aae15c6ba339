#pragma once
// ---------------------------------------------------------------------------
// Material: how a mesh is shaded. A material is shared by reference: every
// renderer holding the same MaterialPtr changes with it (the injury marks
// fade one material, the sky scrolls one texture offset).
//
// Shader kinds and their draw order (render queue):
//   LitColor "Diffuse"   colour (times texture when set), lit        2000
//   Textured             texture times colour, lit                   2000
//   Transparent          like LitColor with alpha blending, no depth
//                        writes, drawn after opaque, back to front  3000
//   Unlit                colour times texture, no lighting           2000
//   Sky                  Unlit, both faces, texture offset scrolls   1000
//   Overlay              unlit colour with alpha over everything
//                        (no depth test), drawn last                 4000
// ---------------------------------------------------------------------------
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

enum class ShaderKind : int { LitColor = 0, Textured = 1, Transparent = 2, Unlit = 3, Sky = 4, Overlay = 5 };

class Material {
public:
    Material() = default;
    explicit Material(ShaderKind kind, const glm::vec4& rgba = glm::vec4(1.0f)) : shader(kind), color(rgba) {}

    // --- Shading -----------------------------------------------------------
    ShaderKind shader = ShaderKind::LitColor;
    glm::vec4 color{1.0f};                  // RGBA 0-1; alpha counts for Transparent and Overlay
    TexturePtr mainTexture;                 // nullptr: plain colour
    glm::vec2 mainTextureOffset{0.0f};      // added to the texture coordinates (after the scale)
    glm::vec2 mainTextureScale{1.0f};
    int renderQueue = -1;                   // draw order; -1: the shader kind's own (see above)

    // The queue this material draws in, with an optional replacement kind.
    int RenderQueue() const { return renderQueue >= 0 ? renderQueue : DefaultQueue(shader); }

    // --- Shader kinds --------------------------------------------------------
    static constexpr int kTransparentQueue = 2500;   // queues from here on blend and sort back to front
    static int DefaultQueue(ShaderKind kind);
    static bool Blends(ShaderKind kind) { return DefaultQueue(kind) >= kTransparentQueue; }
    static bool Lit(ShaderKind kind);
    // "Diffuse", "Textured", "Transparent", "Unlit", "Sky", "Overlay" (and
    // the kind names themselves, any case); nullopt for an unknown name.
    static std::optional<ShaderKind> FindShader(std::string_view name);
    static const char* ShaderName(ShaderKind kind);
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
