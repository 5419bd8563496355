// ControlPresser: presses and releases a scene control by object, exactly as a real
// pointer press on it would. Scripted input drives controls through it; the UI event
// system implements it, so this module needs nothing from the UI module.
#pragma once

namespace velmar {

class GameObject;

class ControlPresser {  // see the top of the file
  public:
    virtual ~ControlPresser();                                   // implemented by the event system
    ControlPresser() = default;                                  // an interface only
    ControlPresser(const ControlPresser&) = default;             // implementations copy
    ControlPresser& operator=(const ControlPresser&) = default;  // ... and reset by assignment
    virtual void press(GameObject* control) = 0;                 // the pointer went down on control
    virtual void release(GameObject* control) = 0;               // the pointer came up over control
};

}  // namespace velmar
