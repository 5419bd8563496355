// Shows the variant of the environment that goes with the chosen level.
#include "crash/env_manager.h"

#include "platform/core/game_object.h"
#include "state/global_values.h"

namespace VelmarGame {

int EnvManager::variantFor(int level, int environments, int variants) {
    if (variants <= 1 || environments <= 0 || level < 0) return 0;
    return (level / environments) % variants;
}

void EnvManager::awake() {
    velmar::GameObject& env = gameObject();
    const int variants = static_cast<int>(env.childCount());
    if (variants == 0) return;
    const velmar::GameObject* holder = env.parent();
    const int variant =
        holder ? variantFor(GlobalValues::selectedLevel, static_cast<int>(holder->childCount()),
                            variants)
               : 0;
    env.child(static_cast<std::size_t>(variant))->setActive(true);
}

}  // namespace VelmarGame
