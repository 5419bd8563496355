// Splash (VelmarPkg): the plainer start-up behaviour. It only moves on to the menu,
// five seconds of game time after its object is created; a paused game (time scale 0)
// stays on the splash.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarPkg {

class Splash : public velmar::Behaviour {
public:
    static constexpr double kSplashSeconds = 5.0;  // game time before the menu loads

    static void reflect(velmar::TypeBuilder<Splash>& t);  // controls only; no fields

    void MoveToMenu();  // loads "Menu" in the background

protected:
    void awake() override;
};

}  // namespace VelmarPkg
