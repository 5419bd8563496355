#include "stunt/start_point.h"

#include "platform/core/game_object.h"

namespace VelmarGame {

void StartPoint::reflect(velmar::TypeBuilder<StartPoint>& t) {
    t.field("CarPosition", &StartPoint::CarPosition);
}

}  // namespace VelmarGame
