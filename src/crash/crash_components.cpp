#include "crash/crash_components.h"

#include "crash/car_part.h"
#include "crash/game_manager.h"
#include "crash/level_props_components.h"
#include "crash/out_of_world.h"
#include "crash/player.h"
#include "crash/speedometer.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

void registerCrashComponents(velmar::ComponentRegistry& registry) {
    registerLevelProps(registry);
    registry.add<GameManager>("GameManager");
    registry.add<Player>("Player");
    registry.add<CarPart>("CarPart");
    registry.add<OutOfWorld>("OutOfWorld");
    registry.add<Speedometer>("Speedometer");
}

}  // namespace VelmarGame
