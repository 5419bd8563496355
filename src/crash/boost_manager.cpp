// The pad reads the attempt counter once, at level start: a count raised at the end of
// an attempt takes effect when the level is loaded again.
#include "crash/boost_manager.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "state/global_values.h"

namespace VelmarGame {

void BoostManager::reflect(velmar::TypeBuilder<BoostManager>& t) {
    t.field("forcePower", &BoostManager::forcePower, {0, 1e5});
    t.field("boostPower", &BoostManager::boostPower, {0, 1e6});
}

void BoostManager::start() {
    boostPower = forcePower * (GlobalValues::hitCount + 1);
}

void BoostManager::onTriggerEnter(velmar::Collider& other) {
    velmar::Rigidbody* body = other.attachedRigidbody();
    if (!body) return;  // scenery passing through the zone has nothing to launch
    body->setVelocity(body->transform().forward() * static_cast<float>(boostPower));
}

}  // namespace VelmarGame
