// Registration of the UI module's component types, so scene files can name them.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

// Button, Canvas, RectTransform, Image, Text
void registerUiComponents(ComponentRegistry& registry);

}  // namespace velmar
