// Registers free mode's behaviours (the free-mode manager and the level's caption) with
// the component registry, so scene files can name them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerFreeModeComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
