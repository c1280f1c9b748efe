#include <SDL.h>

#include "engine/render/GLRenderer.h"

namespace engine::render {

// SDL knows whether the context came from EGL or the window system.
void* GLRenderer::procAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool GLRenderer::hasCurrentContext() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace engine::render
