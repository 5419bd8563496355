// ScreenOverlay: something outside the game that covers the whole screen for a while,
// such as a full-screen ad. While it shows, the window draws it over the game's frame
// and hands it the presses (the pointer, Esc, the pad's back buttons) instead of the
// game; the game keeps running below it. A headless screenshot draws it too.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/ui_frame.h"

namespace velmar {

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;

    virtual bool showing() const = 0;  // covering the screen now
    // What it draws on a screen of that size (pixels), over everything else.
    virtual UiFrame frame(Vec2 screenSize) const = 0;
    virtual void pointerPressed(Vec2 screenPoint, Vec2 screenSize) = 0;
    virtual void backPressed() = 0;  // Esc, or the pad's back button
};

}  // namespace velmar
