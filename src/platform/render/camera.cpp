// Camera fields and the limits a perspective projection needs.
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"

namespace velmar {

namespace {
constexpr float kMinNearClip = 0.001f;
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView_, {1, 179});
    t.field("nearClip", &Camera::nearClip_, {0.001, 1e5});
    t.field("farClip", &Camera::farClip_, {0.01, 1e7});
    t.field("clearColor", &Camera::clearColor_);
    t.field("clearsColor", &Camera::clearsColor_);
    t.field("depth", &Camera::depth_, {-1e4, 1e4});
    t.field("cullingMask", &Camera::cullingMask_, {-2147483648.0, 2147483647.0});
    t.control("SetFieldOfView", &Camera::setFieldOfView);
}

void Camera::setFieldOfView(float degrees) {
    // std::clamp lets NaN through because its comparisons all come out false, so NaN is turned
    // away first. Infinities clamp to the nearer limit.
    if (std::isnan(degrees)) return;
    fieldOfView_ = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

void Camera::setClipPlanes(float nearClip, float farClip) {
    if (std::isnan(nearClip) || std::isnan(farClip)) return;
    nearClip_ = nearClip;
    farClip_ = farClip;
    // The raw values go in first so the helpers can repair them: planes of 5 and 2 are stored as
    // near 5 and far 5 * 1.001 + 0.001 = 5.006.
    nearClip_ = drawnNearClip();
    farClip_ = drawnFarClip();
}

float Camera::drawnFieldOfView() const {
    // reflect() binds the raw field, so a value can arrive without passing setFieldOfView().
    return std::isnan(fieldOfView_) ? 60.0f
                                    : std::clamp(fieldOfView_, kMinFieldOfView, kMaxFieldOfView);
}

float Camera::drawnNearClip() const {
    return std::isfinite(nearClip_) ? std::max(nearClip_, kMinNearClip) : kMinNearClip;
}

float Camera::drawnFarClip() const {
    float nearest = drawnNearClip();
    float farthest = std::isfinite(farClip_) ? farClip_ : 1000.0f;
    // The factor gives a gap that grows with the near distance, so it survives float rounding; the
    // added constant keeps a gap when near is tiny.
    return std::max(farthest, nearest * 1.001f + kMinNearClip);
}

void Camera::onAttach() {
    world().extension<RenderSystem>().track(this);
}

void Camera::onDetach() {
    world().extension<RenderSystem>().untrack(this);
}

}  // namespace velmar
