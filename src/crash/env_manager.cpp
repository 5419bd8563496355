// Activates the first variant when the environment is created; the others keep the
// state the level gave them.
#include "crash/env_manager.h"

#include "platform/core/game_object.h"

namespace VelmarGame {

void EnvManager::awake() {
    if (velmar::GameObject* first = gameObject().child(0)) first->setActive(true);
}

}  // namespace VelmarGame
