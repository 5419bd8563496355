// Registers the physics component types under the names scene files use.
#include "platform/physics/physics_components.h"

#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigidbody.h"

namespace velmar {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<HingeJoint>("HingeJoint");
}

}  // namespace velmar
