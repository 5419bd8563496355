// Button: a control the player presses. The event system (event_system.h) decides
// when it is pressed, released and clicked; the button runs its bindings then.
//
// Scene files bind what it calls through action lists (action_list.h):
//   "Button": {"interactable": true,
//              "onClick": [{"target": "Manager", "component": "GameManager",
//                           "op": "SwitchScene", "arg": "Menu"}]}
// The game's code listens on the C++ events instead. A button reacts only while it is
// interactable, enabled, on an object active in the hierarchy and under no disabled
// canvas; on each occasion the scene's action list runs first, then the C++ event.
#pragma once

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/event.h"

namespace velmar {

class Button : public Behaviour {  // registered as "Button"
  public:
    static void reflect(TypeBuilder<Button>& t);  // fields and control operations

    bool interactable() const { return interactable_; }    // reacts to presses at all
    void setInteractable(bool on) { interactable_ = on; }  // also the "SetInteractable" op
    bool usable() const;  // interactable, enabled, active and its canvases enabled

    ActionList onClick;    // scene bindings: released over the button it was pressed on
    ActionList onPress;    // ... the pointer went down on it
    ActionList onRelease;  // ... the pointer that pressed it came up, wherever it is
    Event<> clicked;       // the same occasions, for the game's code
    Event<> pressed;       // pointer down on it
    Event<> released;      // pointer that pressed it came up

  private:
    friend class EventSystem;  // the only one that decides when a button fires
    void firePress();
    void fireRelease();
    void fireClick();

    bool interactable_ = true;
};

}  // namespace velmar
