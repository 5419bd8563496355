// The audio module's component types for scene files.
#include "platform/audio/audio_components.h"

#include "platform/audio/audio_source.h"

namespace velmar {

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
}

}  // namespace velmar
