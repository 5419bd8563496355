// Every behaviour of the game, for the component registry: the program registers them
// before its first scene, and whatever else loads the game's scenes (the tests that
// walk every screen) registers the same set, so a subsystem added here is known to all.
#pragma once

#include "platform/core/component_registry.h"

namespace VelmarGame {

void registerGameComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
