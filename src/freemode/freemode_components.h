// Registers free mode's behaviour (the free-mode manager) with the component registry,
// so scene files can name it.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerFreeModeComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
