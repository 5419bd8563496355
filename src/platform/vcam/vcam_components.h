// Registration of the virtual camera module's component types, so scene files can
// name them.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

void registerVcamComponents(ComponentRegistry& registry);  // VirtualCamera, CameraBrain

}  // namespace velmar
