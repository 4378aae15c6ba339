#pragma once
// ---------------------------------------------------------------------------
// The OpenGL API for the engine's GL code: desktop GL 3.3 core through
// libepoxy, or OpenGL ES 3.0 (WebGL2) in the web build. Every call and enum
// the renderer uses exists in both; shaders get their first lines from
// ShaderPrelude.
// ---------------------------------------------------------------------------
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
