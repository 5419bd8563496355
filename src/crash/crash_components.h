// Registers the crash mode's behaviours (the level manager, the car, its panels and the
// level props) with the component registry, so scene files can name them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerCrashComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
