#include "pause/game_pause.h"

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace VelmarGame {

bool GamePause::canPause(const velmar::Time& time, bool sceneAllows) const {
    return !paused_ && sceneAllows && time.timeScale() > 0;
}

// The driving controls stay as they are: no physics step runs at time scale 0, so the
// scene resumes exactly where it stood. The panel takes the pointer.
void GamePause::pause(velmar::Time& time, bool sceneAllows) {
    if (!canPause(time, sceneAllows)) return;
    paused_ = true;
    scaleBeforePause_ = time.timeScale();
    time.setScale(0);
    velmar::setActive(panel, true);
}

void GamePause::resume(velmar::Time& time) {
    if (!paused_) return;
    paused_ = false;
    velmar::setActive(panel, false);
    time.setScale(scaleBeforePause_);
}

void GamePause::update(velmar::Time& time, const velmar::Input& input, bool sceneAllows) {
    if (input.focusLost()) pause(time, sceneAllows);
    if (velmar::Button* b = button.get()) b->setInteractable(canPause(time, sceneAllows));
}

void GamePause::release(velmar::Time& time) {
    if (paused_) time.setScale(scaleBeforePause_);
    paused_ = false;
}

}  // namespace VelmarGame
