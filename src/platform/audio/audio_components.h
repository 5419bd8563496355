// Registration of the audio module's component types, so scene files can name them.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

void registerAudioComponents(ComponentRegistry& registry);  // AudioSource

}  // namespace velmar
