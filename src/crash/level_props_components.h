// Registers the small behaviours placed on level objects (boost pads, road blocks,
// fans, event relays and the rest), so scene files can name them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarGame {

void registerLevelProps(velmar::ComponentRegistry& registry);

}  // namespace VelmarGame
