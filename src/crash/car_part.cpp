// A car's breakable panel: hinged on the first hit, weakened by later ones, debris once
// the hinge breaks.
#include "crash/car_part.h"

#include <algorithm>

#include "crash/mode_links.h"
#include "crash/player.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"
#include "state/global_values.h"

namespace VelmarGame {

namespace {

constexpr float kLooseStrength = 1000000;  // the first hit only loosens the panel
constexpr int kWeakStrengthPerCar = 200;   // later hits: 200 for the first free-mode car,
                                           // 400 for the next, and so on

}  // namespace

void CarPart::reflect(velmar::TypeBuilder<CarPart>& t) {
    t.field("car", &CarPart::car);
    t.field("axis", &CarPart::axis, {-1, 1});
    t.field("mixRot", &CarPart::mixRot, {-180, 180});
    t.field("maxRot", &CarPart::maxRot, {-180, 180});
    t.field("isFirstHit", &CarPart::isFirstHit);
}

void CarPart::OnHit() {
    float strength = 0;
    if (isFirstHit) {
        isFirstHit = false;
        hJoint = gameObject().addComponent<velmar::HingeJoint>();  // brings its own body
        strength = kLooseStrength;
    } else {
        strength = static_cast<float>(kWeakStrengthPerCar * (GlobalValues::activeCar + 1));
    }
    velmar::HingeJoint* joint = hJoint.get();
    if (!joint) return;  // the hinge has already torn: nothing left to weaken
    joint->setBreakForce(strength);
    joint->setBreakTorque(strength);
    joint->setConnectedBody(car.get());
    joint->setAxis(axis);
    joint->setUseLimits(true);
    velmar::JointLimits limits = joint->limits();
    limits.min = static_cast<float>(mixRot);
    limits.max = static_cast<float>(maxRot);
    joint->setLimits(limits);
}

void CarPart::onJointBreak(float /*breakForce*/) {
    velmar::GameObject& panel = gameObject();
    panel.setParent(nullptr, true);
    if (velmar::GameObject* mesh = panel.child(0)) {
        mesh->addComponent<velmar::MeshCollider>()->setConvex(true);
        mesh->setLayer(0);
    }
    FreeModeLink* freeMode = FreeModeLink::current();
    velmar::GameObject* carObject = freeMode ? freeMode->playerCarObject() : nullptr;
    Player* player = carObject ? carObject->getComponent<Player>() : nullptr;
    if (!player) return;
    std::erase_if(player->bodyPartsList, [&panel](const velmar::Handle<velmar::GameObject>& h) {
        return h.get() == &panel;
    });
}

}  // namespace VelmarGame
