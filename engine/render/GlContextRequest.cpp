/*
 * Tells SDL which context to make: OpenGL 3.3 core, double-buffered, with 24 depth and 8 stencil
 * bits. SetAttributes has to run before the window and its context are created, or it has no
 * effect on them.
 */
#include "engine/render/GlContextRequest.h"

#include <SDL.h>

namespace engine {

void GlContextRequest::SetAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::uint32_t GlContextRequest::WindowFlags() { return 0; }

void GlContextRequest::FitSize(int&, int&) {}

const char* GlContextRequest::Name() { return "OpenGL 3.3 core"; }

} // namespace engine
