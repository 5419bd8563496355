/*
 * Puts SampleCounter into the given registry under its JSON type name.
 */
#include "platform/scene/scene_components.h"

#include "platform/scene/sample_counter.h"

namespace velmar {

void registerSceneComponents(ComponentRegistry& registry) {
    registry.add<SampleCounter>("SampleCounter");
}

}  // namespace velmar
