// Speedometer: the driving display's speed read-out, in whole km/h. It shows how fast
// the crash level's car (GameManager's current car, unless the scene names one) is going,
// ahead or in reverse, and writes its label only when the figure changes.
//
// Scene files:
//   "Speedometer": {"label": {"ref": "DriveCanvas/Speed/Value"}}
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class CarController;
class Text;
}  // namespace velmar

namespace VelmarGame {

class Speedometer : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<Speedometer>& t);  // label, car

    velmar::Handle<velmar::Text> label;         // the figure goes here
    velmar::Handle<velmar::CarController> car;  // whose speed; none: the level's car

    static int kilometresPerHour(float metresPerSecond);  // rounded, never negative

protected:
    void update() override;

private:
    int shown_ = -1;  // the figure on the label; -1 before the first
};

}  // namespace VelmarGame
