// BoostManager: a boost pad on a crash level. Whatever body drives into the pad's trigger
// zone is launched along its own forward direction; the launch speed grows with every
// failed attempt so a level that keeps beating the player gets easier.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/physics/contact_receiver.h"

namespace VelmarGame {

class BoostManager : public velmar::Behaviour, public velmar::ContactReceiver {
public:
    int forcePower = 50;  // base launch speed, world units per second
    int boostPower = 0;   // launch speed this attempt, worked out when the level starts

    static void reflect(velmar::TypeBuilder<BoostManager>& t);  // forcePower, boostPower

    void onTriggerEnter(velmar::Collider& other) override;  // launches the entering body

protected:
    void start() override;
};

}  // namespace VelmarGame
