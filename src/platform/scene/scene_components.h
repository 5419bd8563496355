// The scene module's component types, for the runtime's registration of every
// platform type: "SampleCounter" (sample_counter.h), the sample scene's behaviour.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

void registerSceneComponents(ComponentRegistry& registry);

}  // namespace velmar
