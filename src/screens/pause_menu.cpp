#include "screens/pause_menu.h"

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "state/global_values.h"

namespace VelmarGame {

void PauseMenu::reflect(velmar::TypeBuilder<PauseMenu>& t) {
    t.field("pausePanel", &PauseMenu::gamePause, &GamePause::panel);
    t.field("pauseButton", &PauseMenu::gamePause, &GamePause::button);
    t.field("driveCanvas", &PauseMenu::driveCanvas);
    t.control("Pause", &PauseMenu::Pause);
    t.control("Resume", &PauseMenu::Resume);
}

// A level that is over has its own screen, and a wreck waits for its revive screen.
bool PauseMenu::sceneAllowsPause() const {
    if (GlobalValues::isGameover) return false;
    const velmar::Canvas* controls = driveCanvas.get();
    return !controls || controls->enabled();
}

void PauseMenu::Pause() {
    gamePause.pause(time(), sceneAllowsPause());
}

void PauseMenu::Resume() {
    gamePause.resume(time());
}

void PauseMenu::update() {
    gamePause.update(time(), velmar::input(), sceneAllowsPause());
}

void PauseMenu::onDisable() {
    gamePause.release(time());
}

}  // namespace VelmarGame
