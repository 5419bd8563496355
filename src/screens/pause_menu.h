// PauseMenu: a driving screen's pause, for a scene whose manager has none of its own (the
// free ride). The pause button and Escape (pad Start) stop the game's clock and show the
// pause panel; Resume starts the clock again at the speed it had. Losing the window's
// keyboard pauses too. There is nothing to pause once the driving controls are gone (a
// wreck) or the level is over (the completion screen): the button then greys out and
// takes no key. Leaving the scene never leaves the game paused.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace velmar {
class Button;
class Canvas;
}  // namespace velmar

namespace VelmarGame {

class PauseMenu : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<PauseMenu>& t);  // scene fields and controls

    velmar::Handle<velmar::GameObject> pausePanel;  // shown while paused
    velmar::Handle<velmar::Button> pauseButton;     // greyed out while it cannot pause
    velmar::Handle<velmar::Canvas> driveCanvas;     // the driving controls: off, no pause

    bool isPaused = false;

    bool CanPause() const;
    void Pause();
    void Resume();

protected:
    void update() override;
    void onDisable() override;

private:
    float scaleBeforePause_ = 1;
};

}  // namespace VelmarGame
