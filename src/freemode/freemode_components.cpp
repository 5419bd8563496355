#include "freemode/freemode_components.h"

#include "freemode/free_mode_caption.h"
#include "freemode/free_mode_manager.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

void registerFreeModeComponents(velmar::ComponentRegistry& registry) {
    registry.add<freeModeManager>("freeModeManager");
    registry.add<FreeModeCaption>("FreeModeCaption");
}

}  // namespace VelmarGame
