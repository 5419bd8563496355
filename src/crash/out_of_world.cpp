#include "crash/out_of_world.h"

#include "crash/player.h"
#include "platform/core/game_object.h"
#include "platform/physics/raycast_vehicle.h"
#include "platform/vehicle/car_controller.h"

namespace VelmarGame {

void OutOfWorld::reflect(velmar::TypeBuilder<OutOfWorld>& t) {
    t.field("fallDepth", &OutOfWorld::fallDepth, {0.5, 1000});
}

void OutOfWorld::start() {
    groundHeight_ = transform().position().y;
}

void OutOfWorld::fixedUpdate() {
    if (fell_) return;
    const float height = transform().position().y;
    auto* controller = gameObject().getComponent<velmar::CarController>();
    const velmar::RaycastVehicle* vehicle = controller ? controller->vehicle() : nullptr;
    bool grounded = false;
    for (int i = 0; vehicle && i < vehicle->wheelCount(); ++i) {
        grounded = grounded || vehicle->wheel(i).grounded;
    }
    if (grounded) {
        groundHeight_ = height;
        return;
    }
    if (height > groundHeight_ - fallDepth) return;
    fell_ = true;
    if (Player* player = gameObject().getComponent<Player>()) player->FellOffTheWorld();
}

}  // namespace VelmarGame
