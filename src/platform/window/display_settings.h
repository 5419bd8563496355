// DisplaySettings: the display side of what the game asks of AppServices (frame rate,
// vertical sync, screen resolution), and what the window must do when they change.
//
// The game sets them at any time (the splash does so on its first frame); the window
// loop compares them with what it last applied once a frame and makes only the calls
// the change needs. Kept apart from SDL as plain data, so the decision is testable.
//
// A sleep timeout of "never" keeps the screen saver away while the game runs; any other
// leaves the screen to the desktop's own setting.
//
// A resolution asked for with fullscreen makes the window fill the desktop at the
// desktop's own video mode: the monitor is never switched to another mode. The 3D scene
// is drawn at the quality level's render resolution and scaled to the window, which is
// what a lower resolution is for; the interface stays sharp at the display's size. A
// windowed resolution leaves fullscreen and sizes the window to it.
#pragma once

#include <optional>

#include "platform/app/app_services.h"

namespace velmar {

struct DisplaySettings {
    int targetFrameRate = AppServices::kPlatformDefaultFrameRate;  // -1: the display's rate
    int vSyncCount = 1;                                            // 0: off
    ScreenResolution resolution;
    int sleepTimeout = AppServices::kSleepSystemSetting;  // kSleepNever keeps the screen on

    static DisplaySettings of(const AppServices& services);  // as the game set them now
    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The calls a change leads to; an empty field is a call not to make.
struct DisplayChanges {
    std::optional<int> swapInterval;       // SDL_GL_SetSwapInterval (the pacing is then redone)
    bool framePeriod = false;              // the target frame rate changed: pacing to be redone
    std::optional<bool> fullscreen;        // SDL_SetWindowFullscreen: desktop fullscreen or off
    std::optional<WindowSize> windowSize;  // SDL_SetWindowSize, after leaving fullscreen
    // SDL_EnableScreenSaver (true) or SDL_DisableScreenSaver (false). The desktop knows
    // no timeout of the game's own: any other than "never" leaves it to the system.
    std::optional<bool> screenSaver;

    bool any() const {
        return swapInterval || framePeriod || fullscreen || windowSize || screenSaver;
    }
};

// What to do to go from the settings last applied to the ones wanted now.
DisplayChanges displayChanges(const DisplaySettings& applied, const DisplaySettings& wanted);

// The rate the loop paces frames at, or 0 for none: where vertical sync works (the swap
// interval in force is above 0) the swap's own wait paces frames at the display's rate
// divided by the interval, and a second schedule beside it would only drift against the
// display and now and then miss a blank; the loop then paces only a target below that
// rate. Without vertical sync it paces at the target, or at the display's own rate for
// -1 (60 when the display does not say).
double pacedFrameRate(int targetFrameRate, int displayRefreshRate, int swapIntervalInForce);

}  // namespace velmar
