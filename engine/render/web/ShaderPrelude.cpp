#include "engine/render/ShaderPrelude.h"

namespace engine {

const char* ShaderPrelude::VersionLine() { return "#version 300 es"; }

std::string ShaderPrelude::Wrap(const char* body) {
    // GLSL ES has no default float precision in fragment shaders.
    return std::string(VersionLine()) + "\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n" + body;
}

bool ShaderPrelude::IsEs() { return true; }

} // namespace engine
