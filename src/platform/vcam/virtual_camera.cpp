// Virtual camera shots: their pose (own or looking at a target) and their place in the
// world's stack of live shots.
#include "platform/vcam/virtual_camera.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/vcam/virtual_camera_stack.h"

namespace velmar {
namespace {

// The rotation whose forward (+Z) points along `direction`, kept upright by world up;
// straight up or down it keeps world forward as its up instead, as Transform::lookAt.
Quat lookRotation(Vec3 direction) {
    Vec3 forward = glm::normalize(direction);
    Vec3 up = std::abs(glm::dot(forward, kUp)) > 0.9999f ? kForward : kUp;
    Vec3 right = glm::normalize(glm::cross(up, forward));
    Vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

}  // namespace

void VirtualCamera::reflect(TypeBuilder<VirtualCamera>& t) {
    t.field("lookAt", &VirtualCamera::lookAt_);
    t.field("fieldOfView", &VirtualCamera::fieldOfView_, {0, 179});
    t.field("blendInTime", &VirtualCamera::blendInTime_, {-3600, 3600});
}

CameraPose VirtualCamera::pose() const {
    CameraPose pose{transform().position(), transform().rotation()};
    if (GameObject* target = lookAt_.get()) {
        Vec3 towards = target->transform().position() - pose.position;
        if (glm::length(towards) > 1e-5f) pose.rotation = lookRotation(towards);
    }
    return pose;
}

void VirtualCamera::onEnable() {
    world().extension<VirtualCameraStack>().activate(*this);
}

void VirtualCamera::onDisable() {
    if (auto* stack = world().findExtension<VirtualCameraStack>()) stack->deactivate(*this);
}

}  // namespace velmar
