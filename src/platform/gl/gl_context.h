// GlContext: an OpenGL 3.3 core context made through SDL, either on a hidden window of
// its own (offscreen drawing: screenshots, tests, benchmarks) or on the game's window.
// Only the features OpenGL ES 3.0 also has are used on it, so the renderers stay
// portable. Function pointers are resolved by libepoxy on first use; nothing else has
// to be loaded once the context exists.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace velmar {

class GlContext {
public:
    // A context on a hidden window of the given size (the window only carries the
    // context; draw into a GlFramebuffer). Null with `error` set when no context can be
    // made (no display, no OpenGL 3.3).
    static std::unique_ptr<GlContext> createOffscreen(int width, int height, std::string& error);
    // A context for a window someone else owns (and destroys after this context).
    static std::unique_ptr<GlContext> createForWindow(SDL_Window* window, std::string& error);
    // The pixel format is chosen when a window is made: whoever makes a window for a
    // context calls this first (core 3.3, double-buffered, with the depth and stencil
    // bits the scene and interface renderers rely on).
    static void setWindowAttributes();

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool makeCurrent();                              // false when SDL refuses (logged)
    SDL_Window* window() const { return window_; }   // the window drawn to
    bool ownsWindow() const { return ownsWindow_; }  // true for an offscreen context

private:
    GlContext(SDL_Window* window, void* context, bool ownsWindow);
    static std::unique_ptr<GlContext> create(SDL_Window* window, bool ownsWindow,
                                             std::string& error);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool ownsWindow_ = false;
};

}  // namespace velmar
