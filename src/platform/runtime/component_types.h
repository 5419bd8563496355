// Registers every component type of the platform layer with the registry, so scene
// files can name them. The game's own folders register theirs beside it.
#pragma once

namespace velmar {

class ComponentRegistry;

void registerPlatformComponents(ComponentRegistry& registry);

}  // namespace velmar
