// GameWindow: opening, sizing and presenting the game's window.
#include "platform/window/game_window.h"

#include <cstdlib>
#include <string_view>

#include "platform/app/log.h"

namespace velmar {

namespace {

// Opens the window in steps that each record what they acquired, so a failure part way returns
// null and the destructor undoes just the finished ones. Once open, size, scale and refresh-rate
// queries ask SDL afresh each time, so a resize or a move to another display needs no bookkeeping
// here. A refused change of fullscreen or vertical sync is not fatal: the window carries on. The
// helper here treats a variable set to an empty string as unset.
bool environmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL drivers that draw nowhere a player could see.
bool invisibleDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error) {
    // Without a display SDL may still find a driver that draws into memory; a game
    // window there would show nothing to anyone. A driver asked for by name is taken.
    const bool driverChosen = environmentHas("SDL_VIDEODRIVER");
    if (!driverChosen && !environmentHas("DISPLAY") && !environmentHas("WAYLAND_DISPLAY")) {
        error = "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Set only once the init has succeeded, so the destructor's SDL_QuitSubSystem is paired with a
    // real init.
    w->video_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver && invisibleDriver(driver)) {
        error =
            std::string("there is no display (SDL found only its '") + driver + "' video driver)";
        return nullptr;
    }
    // The pixel format is chosen with the window, so the context's needs come first.
    GlContext::setWindowAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 320, 200);
    w->context_ = GlContext::createForWindow(w->window_, error);
    if (!w->context_) return nullptr;
    return w;
}

GameWindow::~GameWindow() {
    // Reset by hand because members are destroyed only after this body, when the window the
    // context belongs to would already be gone.
    context_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

WindowSize GameWindow::drawableSize() const {
    WindowSize s;
    SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
    return s;
}

WindowSize GameWindow::size() const {
    WindowSize s;
    SDL_GetWindowSize(window_, &s.width, &s.height);
    return s;
}

Vec2 GameWindow::pointerScale() const {
    WindowSize points = size(), pixels = drawableSize();
    // A window without extent would mean dividing by zero, so points then count as pixels.
    // Otherwise 1280 points over 2560 pixels gives a scale of 2.
    if (points.width <= 0 || points.height <= 0) return Vec2{1, 1};
    return Vec2{static_cast<float>(pixels.width) / static_cast<float>(points.width),
                static_cast<float>(pixels.height) / static_cast<float>(points.height)};
}

int GameWindow::displayRefreshRate() const {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    // This can itself be 0 when SDL does not know the rate, the same value as the failure above;
    // pacedFrameRate turns both into 60.
    return mode.refresh_rate;
}

bool GameWindow::fullscreen() const {
    // The desktop flag includes the bit of plain SDL_WINDOW_FULLSCREEN, so all its bits must
    // match; a test for non-zero would also accept a real mode switch.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void GameWindow::setFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warn(std::string("cannot change fullscreen: ") + SDL_GetError());
}

void GameWindow::toggleFullscreen() {
    setFullscreen(!fullscreen());
}

void GameWindow::setSize(WindowSize size) {
    if (size.width > 0 && size.height > 0) SDL_SetWindowSize(window_, size.width, size.height);
}

int GameWindow::setSwapInterval(int count) {
    if (SDL_GL_SetSwapInterval(count) == 0) return count;
    // With a count of 2 refused and 1 accepted the result is 1, so pacing must go by the returned
    // value and not by the count asked for.
    if (count > 1 && SDL_GL_SetSwapInterval(1) == 0) {
        log::info("vertical sync: the driver cannot wait for " + std::to_string(count) +
                  " blanks a frame; waiting for one");
        return 1;
    }
    if (!swapIntervalRefused_) {  // said once: a driver that cannot will never be able to
        log::info(std::string("vertical sync: cannot set the swap interval: ") + SDL_GetError());
        swapIntervalRefused_ = true;
    }
    return 0;
}

void GameWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace velmar
