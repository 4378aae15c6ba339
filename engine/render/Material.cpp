/*
 * Fixed lookups from a shader kind to its default queue, lighting and display name, and from a
 * name back to its kind. Each name ShaderName returns is also found by FindShader.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cctype>

namespace engine {

int Material::DefaultQueue(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::Sky: return 1000;
    case ShaderKind::Transparent: return 3000;
    case ShaderKind::Overlay: return 4000;
    case ShaderKind::LitColor:
    case ShaderKind::Textured:
    case ShaderKind::Unlit: break;
    }
    // Opaque kinds end up here, as does a value outside the enum; 2000 lies below
    // kTransparentQueue, so Blends gives false for them.
    return 2000;
}

bool Material::Lit(ShaderKind kind) {
    return kind == ShaderKind::LitColor || kind == ShaderKind::Textured || kind == ShaderKind::Transparent;
}

const char* Material::ShaderName(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::LitColor: return "Diffuse";
    case ShaderKind::Textured: return "Textured";
    case ShaderKind::Transparent: return "Transparent";
    case ShaderKind::Unlit: return "Unlit";
    case ShaderKind::Sky: return "Sky";
    case ShaderKind::Overlay: return "Overlay";
    }
    return "Diffuse";
}

std::optional<ShaderKind> Material::FindShader(std::string_view name) {
    std::string lower(name);
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Entry {
        const char* name;
        ShaderKind kind;
    };
    // Entries must be written in lower case, because only the requested name is folded: "Diffuse"
    // becomes "diffuse" and gives LitColor.
    static constexpr Entry kNames[] = {
        {"diffuse", ShaderKind::LitColor},       {"litcolor", ShaderKind::LitColor},
        {"textured", ShaderKind::Textured},      {"transparent", ShaderKind::Transparent},
        {"unlit", ShaderKind::Unlit},            {"sky", ShaderKind::Sky},
        {"overlay", ShaderKind::Overlay},
        // The toolkit's screen fade asks for its overlay shader by this name.
        {"ostrane/unlit transparent color overlay", ShaderKind::Overlay},
    };
    for (const auto& e : kNames)
        if (lower == e.name) return e.kind;
    return std::nullopt;
}

} // namespace engine
