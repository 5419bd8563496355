// Registers the screens' behaviours (splash, menu, mode selection, level selection,
// result screen, music player) with the component registry, so scene files can name
// them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerScreenComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
