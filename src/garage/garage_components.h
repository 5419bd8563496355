// Registers the garage's behaviours (the garage, the rating bars, the
// car-selection screen, the orbiting camera) with the component registry, so scene
// files can name them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerGarageComponents(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
