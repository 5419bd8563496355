// GlContext: SDL video start-up (reference-counted by SDL itself), the context
// attributes every Velmar renderer expects, and orderly teardown.
#include "platform/gl/gl_context.h"

#include <SDL.h>

#include "platform/app/log.h"

namespace velmar {

void GlContext::setWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

namespace {

// Once a context has been made, SDL's video side (the display connection, and with it
// the GL driver) stays up until the process ends, whatever contexts come and go:
// starting it again for the next context only costs time, and a driver unloaded
// before exit leaves its one-time allocations without a name when the sanitizer run's
// leak check lists what is still held.
void keepVideoUntilExit() {
    static bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)held;
}

std::string contextError(const char* what) {
    return std::string("cannot create an OpenGL 3.3 context: ") + what;
}

}  // namespace

GlContext::GlContext(SDL_Window* window, void* context, bool ownsWindow)
    : window_(window), context_(context), ownsWindow_(ownsWindow) {}

std::unique_ptr<GlContext> GlContext::createOffscreen(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = contextError("the size must be above zero");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = contextError(SDL_GetError());
        return nullptr;
    }
    setWindowAttributes();
    SDL_Window* window =
        SDL_CreateWindow("velmar offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = contextError(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto context = create(window, true, error);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return context;
}

std::unique_ptr<GlContext> GlContext::createForWindow(SDL_Window* window, std::string& error) {
    if (!window) {
        error = contextError("there is no window");
        return nullptr;
    }
    setWindowAttributes();
    return create(window, false, error);
}

std::unique_ptr<GlContext> GlContext::create(SDL_Window* window, bool ownsWindow,
                                             std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = contextError(SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        error = contextError(SDL_GetError());
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    keepVideoUntilExit();
    return std::unique_ptr<GlContext>(new GlContext(window, context, ownsWindow));
}

GlContext::~GlContext() {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (ownsWindow_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool GlContext::makeCurrent() {
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        log::warn(std::string("cannot make the OpenGL context current: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace velmar
