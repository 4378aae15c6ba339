/*
 * Desktop GL variant: Wrap puts the #version line first, as GLSL demands, then the body.
 */
#include "engine/render/ShaderPrelude.h"

namespace engine {

const char* ShaderPrelude::VersionLine() { return "#version 330 core"; }

std::string ShaderPrelude::Wrap(const char* body) { return std::string(VersionLine()) + "\n" + body; }

bool ShaderPrelude::IsEs() { return false; }

} // namespace engine
