// GameWindow: the game's desktop window and its OpenGL context.
//
// A resizable SDL window (1280 x 720 unless told otherwise, titled "Velmar"), high-DPI
// aware, with the OpenGL 3.3 context the renderers draw with. Fullscreen is always the
// desktop kind: the window covers the display at the display's own video mode. The
// drawable size (pixels) can be larger than the window size (points) on high-DPI
// screens; drawing and the interface use pixels, SDL's mouse events come in points.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/gl/gl_context.h"
#include "platform/window/display_settings.h"  // WindowSize

namespace velmar {

struct WindowOptions {
    int width = 1280;  // points
    int height = 720;
    bool fullscreen = false;  // start covering the desktop
    std::string title = "Velmar";
};

class GameWindow {
public:
    // The shown window with its context current; null with the reason in `error` when
    // there is no display or no OpenGL 3.3.
    static std::unique_ptr<GameWindow> open(const WindowOptions& options, std::string& error);
    ~GameWindow();  // context first, then the window, then SDL video
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* sdl() const { return window_; }  // for the event pump's window id
    GlContext& context() { return *context_; }

    WindowSize drawableSize() const;  // pixels: what is drawn and what the interface uses
    WindowSize size() const;          // points: what mouse events are measured in
    Vec2 pointerScale() const;        // pixels per point on each axis
    int displayRefreshRate() const;   // Hz of the display the window is on; 0 unknown

    bool fullscreen() const;
    void setFullscreen(bool on);  // desktop fullscreen, or back to the window
    void toggleFullscreen();
    void setSize(WindowSize size);  // points, when windowed
    // 0 off, n: wait for n vertical blanks. Where the driver refuses a count above 1 it
    // falls back to 1 (logged). Returns the interval in force: 0 when refused (logged once).
    int setSwapInterval(int count);
    void swap();

private:
    GameWindow() = default;

    SDL_Window* window_ = nullptr;
    std::unique_ptr<GlContext> context_;
    bool video_ = false;
    bool swapIntervalRefused_ = false;
};

}  // namespace velmar
