// Registration of the render module's component types, so scene files can name them:
// Camera, MeshFilter, MeshRenderer, MotionBlur, ParticleEffect, FogSettings, CarBody,
// SkySettings.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

void registerRenderComponents(ComponentRegistry& registry);

}  // namespace velmar
