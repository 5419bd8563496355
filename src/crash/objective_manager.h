// ObjectiveManager: the objective panel shown when a level opens. It holds the level
// still (time scale 0) until the player dismisses it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

class ObjectiveManager : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<ObjectiveManager>& t);  // the "StartGame" op

    void StartGame();  // the panel's button: lets time run again and hides the panel

protected:
    void awake() override;
};

}  // namespace VelmarGame
