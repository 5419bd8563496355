// StuntLevelInfo: the record on the root of every stunt level template: where the car
// starts (and comes back when no checkpoint has been passed) and the level's checkpoints.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class GameObject;
}

namespace VelmarGame {

class StartPoint;

class StuntLevelInfo : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<StuntLevelInfo>& t);  // scene fields

    velmar::Handle<StartPoint> LevelstartPoint;                   // the car's start pose
    std::vector<velmar::Handle<velmar::GameObject>> checkPoints;  // they act by their tag
};

}  // namespace VelmarGame
