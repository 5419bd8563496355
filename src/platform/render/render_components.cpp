// The render module's scene-file names.
#include "platform/render/render_components.h"

#include "platform/render/camera.h"
#include "platform/render/car_body.h"
#include "platform/render/fog_settings.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/motion_blur.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sky_settings.h"

namespace velmar {

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshFilter>("MeshFilter");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<MotionBlur>("MotionBlur");
    registry.add<ParticleEffect>("ParticleEffect");
    registry.add<FogSettings>("FogSettings");
    registry.add<CarBody>("CarBody");
    registry.add<SkySettings>("SkySettings");
}

}  // namespace velmar
