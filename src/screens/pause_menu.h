// PauseMenu: a driving screen's pause, for a scene whose manager has none of its own (the
// free ride). It holds the shared pause (see pause/game_pause.h) and adds its scene's
// rule: there is nothing to pause once the driving controls are gone (a wreck) or the
// level is over (the completion screen); the button then greys out and takes no key.
#pragma once

#include "pause/game_pause.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Canvas;
}  // namespace velmar

namespace VelmarGame {

class PauseMenu : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<PauseMenu>& t);  // scene fields and controls

    GamePause gamePause;                         // scene fields "pausePanel", "pauseButton"
    velmar::Handle<velmar::Canvas> driveCanvas;  // the driving controls: off, no pause

    bool isPaused() const { return gamePause.paused(); }  // the pause panel holds the game
    void Pause();   // time scale 0 behind the pause panel
    void Resume();  // the panel away, the time scale as it was

protected:
    void update() override;
    void onDisable() override;

private:
    bool sceneAllowsPause() const;
};

}  // namespace VelmarGame
