// StartPoint: a stunt level's start; the position and rotation of CarPosition are the
// car's pose when the level begins and when it is revived before any checkpoint.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class GameObject;
}

namespace VelmarGame {

class StartPoint : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<StartPoint>& t);  // scene fields

    velmar::Handle<velmar::GameObject> CarPosition;  // its transform: the start pose
};

}  // namespace VelmarGame
