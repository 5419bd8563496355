// CarPart: a body panel of a car (a door, the bonnet, a bumper) that hard free-mode
// impacts tear off. The first hit hangs it on a strong hinge so it swings; every later
// hit weakens the hinge until physics breaks it, and the panel then falls off and lies
// in the world as debris.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/contact_receiver.h"

namespace velmar {
class HingeJoint;
class Rigidbody;
}  // namespace velmar

namespace VelmarGame {

class CarPart : public velmar::Behaviour, public velmar::ContactReceiver {
public:
    static void reflect(velmar::TypeBuilder<CarPart>& t);  // scene fields

    velmar::Handle<velmar::Rigidbody> car;      // the car's body the panel hangs on
    velmar::Vec3 axis{0, 0, 0};                 // hinge axis, the panel's local space
    int mixRot = 0;                             // lower swing limit, degrees
    int maxRot = 0;                             // upper swing limit, degrees
    bool isFirstHit = true;                     // not hit yet
    velmar::Handle<velmar::HingeJoint> hJoint;  // made by the first hit

    void OnHit();                                  // a hard impact reached this panel
    void onJointBreak(float breakForce) override;  // the hinge tore: the panel falls off
};

}  // namespace VelmarGame
