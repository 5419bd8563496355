// FanHurdle: a fan on the level that keeps turning about its own up axis.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

class FanHurdle : public velmar::Behaviour {
public:
    static constexpr int kStepsPerFrame = 4;  // the fan turns 4 x speed degrees a second

    int speed = 30;  // degrees per second of one of the frame's rotation steps

    static void reflect(velmar::TypeBuilder<FanHurdle>& t);  // speed

protected:
    void update() override;
};

}  // namespace VelmarGame
