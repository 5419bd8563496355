// What physics tells behaviours. A behaviour that wants reports also derives from
// ContactReceiver; physics calls it on the behaviours of the objects involved:
//   collision entered  once per newly touching pair, on the objects of both bodies (a
//                      collider without a body reports on its own object)
//   trigger entered / exited  on the trigger's object and on the other collider's body
//   joint broken       on the joint's object, with the force that broke it
// Reports are gathered during the step and delivered afterwards, one at a time, only to
// behaviours that are enabled and on active objects. A handler may deactivate, destroy,
// add components or reparent objects; what it changes takes effect for later reports of
// the same step (a collider switched off by a handler reports nothing more).
// The references in a report are valid for the call only.
#pragma once

#include "platform/core/math.h"

namespace velmar {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    GameObject* gameObject = nullptr;  // the other object: its body's object, else its collider's
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other body, null for static scenery
    float relativeSpeed = 0;           // speed of approach at first touch, world units/s
    Vec3 point{0};                     // a contact point, world space
    Vec3 normal{0, 1, 0};              // contact normal, pointing towards the receiver
};

class ContactReceiver {
public:
    virtual ~ContactReceiver() = default;
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}  // the other collider
    virtual void onTriggerExit(Collider&) {}
    virtual void onJointBreak(float) {}  // the force that broke the joint
};

}  // namespace velmar
