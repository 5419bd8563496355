// The camera's orbit around the car on show.
#include "garage/camera_rotate.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace {

constexpr float kMaxFingerStep = 2;   // pixels of movement a frame that count, either way
constexpr float kIdleFactor = 0.02f;  // simplerotate to degrees per frame
constexpr float kEaseRate = 3;        // the spin closes this share of the gap per second

float lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void CameraRotate::reflect(velmar::TypeBuilder<CameraRotate>& t) {
    t.field("cameraRotateSpeed", &CameraRotate::cameraRotateSpeed, {-3600, 3600});
    t.field("simplerotate", &CameraRotate::simplerotate, {-3600, 3600});
    t.field("vehicleRoot", &CameraRotate::vehicleRoot);
    t.field("x", &CameraRotate::x, {-3600, 3600});
    t.field("IsRotate", &CameraRotate::IsRotate);
}

void CameraRotate::awake() {
    if (!instance) instance = velmar::Handle<CameraRotate>(this);
}

CameraRotate::Drag CameraRotate::readDrag() {
    const velmar::Input& in = velmar::input();
    Drag drag;
    if (in.touchCount() == 1) {
        const velmar::Touch& finger = in.touch(0);
        drag.oneFinger = true;
        drag.moved = finger.phase == velmar::TouchPhase::Moved;
        drag.dx = finger.deltaPosition.x;
        return drag;
    }
    // A desktop player drags with the mouse instead. The first touch drives the pointer
    // too, so this is only the mouse when no finger is down.
    if (in.touchCount() == 0 && in.pointerHeld()) {
        const velmar::Vec2 at = in.pointerPosition();
        if (in.pointerDown()) lastPointer_ = at;  // a new press has not moved yet
        drag.oneFinger = true;
        drag.dx = at.x - lastPointer_.x;
        drag.moved = at != lastPointer_;
        lastPointer_ = at;
    }
    return drag;
}

void CameraRotate::update() {
    const float blend = time().deltaTime() * kEaseRate;
    const Drag drag = readDrag();
    if (drag.oneFinger) {
        if (drag.moved) {
            const float step = std::clamp(drag.dx, -kMaxFingerStep, kMaxFingerStep);
            x = lerp(x, step * cameraRotateSpeed, blend);
        }
    } else if (IsRotate) {
        x = lerp(x, simplerotate * kIdleFactor, blend);
    }
    if (velmar::GameObject* root = vehicleRoot.get()) {
        transform().rotateAround(root->transform().position(), velmar::Vec3(0, 1, 0), x);
    }
}
