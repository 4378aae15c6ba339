#pragma once
// ---------------------------------------------------------------------------
// ShaderPrelude: the first lines of every GLSL shader, so one shader source
// serves desktop GL 3.3 core ("#version 330 core") and OpenGL ES 3.0 /
// WebGL2 ("#version 300 es" and default precisions). Sources are written in
// the common subset of GLSL 3.30 and GLSL ES 3.00.
// ---------------------------------------------------------------------------
#include <string>

namespace engine {

class ShaderPrelude {
public:
    // "#version 330 core" or "#version 300 es" (no line break), as the GUI
    // backend wants it.
    static const char* VersionLine();
    // The version line, the precision lines where the language needs them,
    // then the body.
    static std::string Wrap(const char* body);
    // True for the OpenGL ES / WebGL2 build.
    static bool IsEs();
};

} // namespace engine
