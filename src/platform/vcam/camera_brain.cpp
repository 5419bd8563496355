// The camera brain: follows the live shot and blends between shots.
#include "platform/vcam/camera_brain.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/vcam/virtual_camera_stack.h"

namespace velmar {
namespace {

// Clock rounding: sixty frames of 1/60 s may sum to a hair under a second.
constexpr double kTimeSlack = 1e-6;

// Ease-in-out: a blend leaves the old view gently and settles gently on the new one.
float easeInOut(float t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

void CameraBrain::reflect(TypeBuilder<CameraBrain>& t) {
    t.field("defaultBlend", &CameraBrain::defaultBlend_, {0, 3600});
    t.field("ignoreTimeScale", &CameraBrain::ignoreTimeScale_);
}

void CameraBrain::onEnable() {
    hook_ = world().addHook(FramePhase::Camera, [self = Handle<CameraBrain>(this)](World&) {
        if (CameraBrain* brain = self.get()) brain->step();
    });
}

void CameraBrain::onDisable() {
    world().removeHook(hook_);
    hook_ = 0;
    // Back on, it starts afresh: its camera may have been moved meanwhile.
    hasShot_ = false;
    blending_ = false;
    shot_.reset();
}

float CameraBrain::blendTimeFor(const VirtualCamera& shot) const {
    float seconds = shot.blendInTime() >= 0 ? shot.blendInTime() : defaultBlend_;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void CameraBrain::beginShot(VirtualCamera& shot, const Camera* camera) {
    float duration = hasShot_ ? blendTimeFor(shot) : 0;
    shot_ = &shot;
    hasShot_ = true;
    blending_ = duration > 0;
    blendElapsed_ = 0;
    blendDuration_ = duration;
    blendFrom_ = {transform().position(), transform().rotation()};
    blendFromFieldOfView_ = camera ? camera->fieldOfView() : 0;
}

void CameraBrain::step() {
    VirtualCamera* live = world().extension<VirtualCameraStack>().live();
    if (!live) {
        hasShot_ = false;
        blending_ = false;
        shot_.reset();
        return;
    }
    Camera* camera = gameObject().getComponent<Camera>();
    if (live != shot_.get()) beginShot(*live, camera);

    float amount = 1;  // how far along the blend, eased; 1 when there is none
    if (blending_) {
        const Time& clock = world().time();
        blendElapsed_ += ignoreTimeScale_ ? clock.unscaledDeltaTime() : clock.deltaTime();
        if (blendElapsed_ + kTimeSlack >= blendDuration_) {
            blending_ = false;
        } else {
            amount = easeInOut(static_cast<float>(blendElapsed_ / blendDuration_));
        }
    }

    CameraPose target = live->pose();
    if (blending_) {
        transform().setPosition(glm::mix(blendFrom_.position, target.position, amount));
        transform().setRotation(glm::slerp(blendFrom_.rotation, target.rotation, amount));
    } else {
        transform().setPosition(target.position);
        transform().setRotation(target.rotation);
    }
    if (camera && live->setsFieldOfView()) {
        float fov = live->fieldOfView();
        camera->setFieldOfView(blending_ ? glm::mix(blendFromFieldOfView_, fov, amount) : fov);
    }
}

}  // namespace velmar
