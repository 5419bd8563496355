#include "platform/runtime/component_types.h"

#include "platform/scene/scene_components.h"
#include "platform/ui/ui_components.h"

namespace velmar {

void registerPlatformComponents(ComponentRegistry& registry) {
    registerSceneComponents(registry);
    registerUiComponents(registry);
}

}  // namespace velmar
