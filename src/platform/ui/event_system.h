// EventSystem: which control the pointer presses, releases and clicks, and which one
// is selected.
//
// A real press calls pointerDown/pointerUp after hit-testing, with the object under
// the pointer (or null). The nearest Button on that object or above it decides:
//   pointer down  on a usable button (interactable, enabled, object active, no
//                 disabled canvas above it): it becomes the current selection and
//                 fires its press. On an unusable button nothing happens at all. On
//                 no button the selection is cleared.
//   pointer up    the button the press went down on fires its release (even if it has
//                 since become unusable, so held controls always let go), then its
//                 click if the pointer is over that same button and it is still usable.
// The selection stays on the last pressed button until another press changes it.
//
// Headless runs and tests use press/release/click with the control itself as the hit;
// they go through exactly the same path and also set the primary pointer's down/up
// flags of Input for the frame, so code watching the pointer sees the press.
//
// One instance per process, reached through eventSystem(). Main thread only.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/input/control_presser.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace velmar {

class EventSystem : public ControlPresser {  // see the top of the file
  public:
    EventSystem();                       // feeds the process-wide input()
    explicit EventSystem(Input& input);  // feeds this Input instead

    Handle<GameObject> currentSelected() const { return selected_; }  // last pressed button
    void setSelected(GameObject* object) { selected_ = Handle<GameObject>(object); }  // by code
    Handle<Button> pressedButton() const { return pressed_; }  // under a held press, if any

    // After hit-testing; hit is the object under the pointer, or null.
    void pointerDown(GameObject* hit);  // the primary pointer went down
    void pointerUp(GameObject* hit);    // the primary pointer came up

    // The same path with control as the hit, plus the Input pointer flags.
    void press(GameObject* control) override;    // pointer down on control
    void release(GameObject* control) override;  // pointer up over control
    void click(GameObject* control);             // press and release in this one frame

  private:
    Input* input_;
    Handle<GameObject> selected_;
    Handle<Button> pressed_;
};

EventSystem& eventSystem();  // the process-wide instance
void resetEventSystem();     // no selection, no press, feeding input() (tests)

}  // namespace velmar
