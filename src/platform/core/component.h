// Components and behaviours.
//
// A Component is a piece of an object (a camera, a rigid body, a button, a game
// behaviour). A Behaviour is a component with the lifecycle the game's code relies on,
// called by the World in this order (see world.h for when):
//   awake      once, the first time its object is active in the hierarchy
//   onEnable   after awake, and at every later activation (object active + enabled)
//   start      once, after every object of the same load had awake/onEnable, before the
//              behaviour's first fixedUpdate or update
//   fixedUpdate every physics step, update every frame, while enabled and active
//   onDisable  at deactivation and before destruction
//   onDestroy  when the object (or the component) is destroyed, if awake ran
// Timed sequences (sequence.h) started by a behaviour stop when its object is
// deactivated or destroyed; disabling only the behaviour keeps them running.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace velmar {

class GameObject;
class Transform;
class World;
class Time;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    std::string_view typeName() const;  // registered type name ("" when unregistered)
    bool isPendingDestroy() const { return pendingDestroy_; }  // going at the end of the frame

    // Called by the world when the component is added, whatever the object's state;
    // platform components use it to attach themselves to their subsystem.
    virtual void onAttach() {}
    // Called by the world just before the component is freed (it, or its object, is
    // destroyed), after every lifecycle call: the subsystem it joined lets go of it.
    virtual void onDetach() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool pendingDestroy_ = false;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }  // enabled and its object active

    Time& time() const;  // the world's clocks

    // Timed sequences owned by this behaviour (stopped with its object).
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();
    // A call fn after `seconds` of game time, as a sequence of this behaviour.
    SequenceId invokeLater(double seconds, std::function<void()> fn);

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;            // onEnable ran and onDisable has not
    bool destroyCalled_ = false;
    int updateIndex_ = -1;         // slot in the world's update list
    int startIndex_ = -1;          // slot in the world's list of starts to run
};

}  // namespace velmar
