/*
 * Gathers the registration calls of the platform modules behind one function, which passes the
 * same registry to each.
 */
#include "platform/runtime/component_types.h"

#include "platform/audio/audio_components.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/scene/scene_components.h"
#include "platform/ui/ui_components.h"
#include "platform/vcam/vcam_components.h"
#include "platform/vehicle/vehicle_components.h"

namespace velmar {

// Engine::run calls this before it loads the scene registry, so the types are known when the first
// scene is read.
void registerPlatformComponents(ComponentRegistry& registry) {
    registerSceneComponents(registry);
    registerUiComponents(registry);
    registerRenderComponents(registry);
    registerAudioComponents(registry);
    registerPhysicsComponents(registry);
    registerVehicleComponents(registry);
    registerVcamComponents(registry);
}

}  // namespace velmar
