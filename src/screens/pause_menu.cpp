#include "screens/pause_menu.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "state/global_values.h"

namespace VelmarGame {

void PauseMenu::reflect(velmar::TypeBuilder<PauseMenu>& t) {
    t.field("pausePanel", &PauseMenu::pausePanel);
    t.field("pauseButton", &PauseMenu::pauseButton);
    t.field("driveCanvas", &PauseMenu::driveCanvas);
    t.control("Pause", &PauseMenu::Pause);
    t.control("Resume", &PauseMenu::Resume);
}

// A clock already stopped (or slowed to nothing) by something else is not the pause's
// to stop; a level that is over has its own screen.
bool PauseMenu::CanPause() const {
    if (isPaused || GlobalValues::isGameover || !(time().timeScale() > 0)) return false;
    const velmar::Canvas* controls = driveCanvas.get();
    return !controls || controls->enabled();
}

void PauseMenu::Pause() {
    if (!CanPause()) return;
    isPaused = true;
    scaleBeforePause_ = time().timeScale();
    time().setScale(0);
    velmar::setActive(pausePanel, true);
}

void PauseMenu::Resume() {
    if (!isPaused) return;
    isPaused = false;
    velmar::setActive(pausePanel, false);
    time().setScale(scaleBeforePause_);
}

void PauseMenu::update() {
    if (velmar::input().focusLost()) Pause();
    if (velmar::Button* b = pauseButton.get()) b->setInteractable(CanPause());
}

void PauseMenu::onDisable() {
    if (isPaused) time().setScale(scaleBeforePause_);
    isPaused = false;
}

}  // namespace VelmarGame
