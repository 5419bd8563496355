// Only game time stops behind the panel: real-time sequences (the car's intro cameras)
// keep running while the player reads it.
#include "crash/objective_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"

namespace VelmarGame {

void ObjectiveManager::reflect(velmar::TypeBuilder<ObjectiveManager>& t) {
    t.control("StartGame", &ObjectiveManager::StartGame);
}

void ObjectiveManager::awake() {
    time().setScale(0);
    if (auto* canvas = gameObject().getComponent<velmar::Canvas>()) canvas->setEnabled(true);
}

void ObjectiveManager::StartGame() {
    time().setScale(1);
    gameObject().setActive(false);
}

}  // namespace VelmarGame
