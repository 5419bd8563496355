// Tyres: a stack or row of wheels on the level that spin in place.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace VelmarGame {

class Tyres : public velmar::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 1000;  // spin about each wheel's own X axis

    // The wheels; as many are spun as the object has children.
    std::vector<velmar::Handle<velmar::GameObject>> tyres;

    static void reflect(velmar::TypeBuilder<Tyres>& t);  // tyres

protected:
    void update() override;
};

}  // namespace VelmarGame
