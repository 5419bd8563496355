// Registration of the vehicle module's component types, so scene files can name them.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

void registerVehicleComponents(ComponentRegistry& registry);  // CarController, EngineSound, ScrapeSound

}  // namespace velmar
