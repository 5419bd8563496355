// OutOfWorld: ends the attempt of a car that has fallen off the world. It sits on the
// car's root beside the car behaviour and its vehicle controller, remembers the height
// at which the car's wheels last touched anything, and once the car is `fallDepth`
// metres below that (off the edge of the ground, over a drop no level has) it hands the
// car behaviour the fall, which ends the attempt the way the mode ends a wreck. A car
// dropping from rest falls 8 m in under 1.3 s, so the attempt ends well within 3 s of
// leaving the ground.
//
// Scene files:
//   "OutOfWorld": {"fallDepth": 8}
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

class OutOfWorld : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<OutOfWorld>& t);  // fallDepth

    float fallDepth = 8;  // m below the last ground the wheels touched

    bool fell() const { return fell_; }

protected:
    void start() override;
    void fixedUpdate() override;

private:
    float groundHeight_ = 0;  // of the car's origin when its wheels last touched ground
    bool fell_ = false;
};

}  // namespace VelmarGame
