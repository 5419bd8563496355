// GamePause: the pause of a driving scene, the one the crash, stunt and free-ride scenes
// share. Pausing holds game time (time scale 0) behind the pause panel; resuming hides
// the panel and gives back the time scale the pause found. The window losing the
// keyboard pauses too. The pause button (its key binding answers Esc and the pad's
// Start) is interactable only while a pause may begin, so a greyed-out button also
// takes no key. Leaving the scene never leaves the game paused.
//
// The scene's own behaviour holds one by value, reflects `panel` and `button` under the
// scene's field names, forwards its Pause/Resume controls, and says every time whether
// its scene may be paused now (a crash attempt that has ended, a free ride whose driving
// controls are gone, ...): that rule is the scene's, the rest is here.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"  // complete, for the owners that reflect `button`

namespace velmar {
class Input;
class Time;
}  // namespace velmar

namespace VelmarGame {

class GamePause {
public:
    velmar::Handle<velmar::GameObject> panel;  // shown while paused
    velmar::Handle<velmar::Button> button;     // interactable while a pause may begin

    bool paused() const { return paused_; }
    // Not while paused already, not while the scene forbids it, and not while something
    // else holds game time at 0 (an objective panel): a resume must give back a scale
    // that lets the game run.
    bool canPause(const velmar::Time& time, bool sceneAllows) const;
    void pause(velmar::Time& time, bool sceneAllows);  // nothing when canPause is false
    void resume(velmar::Time& time);                   // nothing unless paused
    // Once a frame: the window losing the keyboard pauses; the button shows whether a
    // pause may begin.
    void update(velmar::Time& time, const velmar::Input& input, bool sceneAllows);
    // The scene is going: game time runs again at the scale the pause found.
    void release(velmar::Time& time);

private:
    bool paused_ = false;
    float scaleBeforePause_ = 1;
};

}  // namespace VelmarGame
