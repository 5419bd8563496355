// Registration of the physics module's component types, so scene files can name them.
#pragma once

#include "platform/core/component_registry.h"

namespace velmar {

// Rigidbody, BoxCollider, SphereCollider, MeshCollider, HingeJoint
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace velmar
