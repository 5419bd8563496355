#include "stunt/lock_at.h"

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "stunt/stunt_game_manger.h"

namespace VelmarGame {

void LockAt::onEnable() {
    view = gameObject().getComponent<velmar::Camera>();
}

void LockAt::update() {
    velmar::Camera* camera = view.get();
    StuntGameManger* manager = StuntGameManger::instence.get();
    velmar::GameObject* car = manager ? manager->currentCar.get() : nullptr;
    if (!camera || !car) return;
    camera->transform().lookAt(car->transform().position());
    velmar::log::debug("Camera Look");
}

}  // namespace VelmarGame
