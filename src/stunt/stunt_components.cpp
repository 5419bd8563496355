#include "stunt/stunt_components.h"

#include "platform/core/component_registry.h"
#include "stunt/lock_at.h"
#include "stunt/start_point.h"
#include "stunt/stunt_game_manger.h"
#include "stunt/stunt_level_info.h"
#include "stunt/stunt_player.h"

namespace VelmarGame {

void registerStuntComponents(velmar::ComponentRegistry& registry) {
    registry.add<StuntGameManger>("StuntGameManger");
    registry.add<StuntPlayer>("StuntPlayer");
    registry.add<StuntLevelInfo>("StuntLevelInfo");
    registry.add<StartPoint>("StartPoint");
    registry.add<LockAt>("LockAt");
}

}  // namespace VelmarGame
