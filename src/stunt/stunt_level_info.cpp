#include "stunt/stunt_level_info.h"

#include "platform/core/game_object.h"
#include "stunt/start_point.h"

namespace VelmarGame {

void StuntLevelInfo::reflect(velmar::TypeBuilder<StuntLevelInfo>& t) {
    t.field("LevelstartPoint", &StuntLevelInfo::LevelstartPoint);
    t.field("checkPoints", &StuntLevelInfo::checkPoints);
}

}  // namespace VelmarGame
