// Only the group's children and their children are moved: deeper objects (effects,
// markers) keep the layers the level gave them.
#include "crash/layer_change_manager.h"

#include "platform/core/game_object.h"
#include "state/global_values.h"

namespace VelmarGame {

void LayerChangeManager::start() {
    if (GlobalValues::hitCount < kEasedFromAttempt) return;
    velmar::GameObject& group = gameObject();
    for (std::size_t i = 0; i < group.childCount(); ++i) {
        velmar::GameObject* child = group.child(i);
        child->setLayer(0);
        for (std::size_t j = 0; j < child->childCount(); ++j) child->child(j)->setLayer(0);
    }
}

}  // namespace VelmarGame
