// Registers the stunt mode's behaviours (the manager, the stunt car, the level records
// and the look-at camera) with the component registry, so scene files can name them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerStuntComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
