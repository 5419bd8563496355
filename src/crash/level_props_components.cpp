// Registration of the level props under their class names, for the level scene files.
#include "crash/level_props_components.h"

#include "crash/advance_road_block_manager.h"
#include "crash/boost_manager.h"
#include "crash/env_manager.h"
#include "crash/fan_hurdle.h"
#include "crash/layer_change_manager.h"
#include "crash/my_event.h"
#include "crash/objective_manager.h"
#include "crash/on_event.h"
#include "crash/split_enemy.h"
#include "crash/tyres.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

// Each string is the key for its class and is independent of the C++ name: renaming a class
// doesn't change it, while editing a string breaks scene files that use the old one. A new prop
// needs its header included above and its own line here. Called by registerCrashComponents.
void registerLevelProps(velmar::ComponentRegistry& registry) {
    registry.add<BoostManager>("BoostManager");
    registry.add<AdvanceRoadBlockManager>("AdvanceRoadBlockManager");
    registry.add<LayerChangeManager>("LayerChangeManager");
    registry.add<SplitEnemy>("SplitEnemy");
    registry.add<FanHurdle>("FanHurdle");
    registry.add<Tyres>("Tyres");
    registry.add<EnvManager>("EnvManager");
    registry.add<ObjectiveManager>("ObjectiveManager");
    registry.add<OnEvent>("OnEvent");
    registry.add<MyEvent>("MyEvent");
}

}  // namespace VelmarGame
