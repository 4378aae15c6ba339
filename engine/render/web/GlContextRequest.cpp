#include "engine/render/GlContextRequest.h"

#include <SDL.h>
#include <emscripten/html5.h>

namespace engine {

void GlContextRequest::SetAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Resizable: SDL keeps the canvas at the size the page's style gives it;
// high DPI: the drawable is that size times the device pixel ratio, while
// window and input coordinates stay in CSS pixels.
std::uint32_t GlContextRequest::WindowFlags() { return SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI; }

void GlContextRequest::FitSize(int& width, int& height) {
    double w = 0.0, h = 0.0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 1.0 && h >= 1.0) {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
}

const char* GlContextRequest::Name() { return "OpenGL ES 3.0 (WebGL2)"; }

} // namespace engine
