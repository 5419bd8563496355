#include "platform/vcam/upright_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace velmar {

float uprightFieldOfView(float fieldOfView, float aspect, float referenceAspect) {
    if (!(aspect > 0) || !(referenceAspect > 0) || aspect >= referenceAspect) return fieldOfView;
    const float half = std::tan(glm::radians(fieldOfView) * 0.5f) * referenceAspect / aspect;
    return std::min(glm::degrees(2 * std::atan(half)), Camera::kMaxFieldOfView);
}

void UprightView::reflect(TypeBuilder<UprightView>& t) {
    t.field("referenceAspect", &UprightView::referenceAspect, {0.1, 10});
}

void UprightView::onEnable() {
    // The camera phase runs the brain's shots first (it hooked in before this did), so
    // the angle fitted here is the one the frame is drawn with.
    hook_ = world().addHook(FramePhase::Camera, [self = Handle<UprightView>(this)](World&) {
        if (UprightView* view = self.get()) view->fit();
    });
}

void UprightView::onDisable() {
    world().removeHook(hook_);
    hook_ = 0;
    // The camera goes back to the angle it was given.
    if (Camera* camera = gameObject().getComponent<Camera>();
        camera && camera->fieldOfView() == applied_) {
        camera->setFieldOfView(landscape_);
    }
    applied_ = -1;
}

void UprightView::fit() {
    Camera* camera = gameObject().getComponent<Camera>();
    if (!camera) return;
    if (camera->fieldOfView() != applied_) landscape_ = camera->fieldOfView();
    const Vec2 screen = world().extension<UiSystem>().screenSize();
    const float aspect = screen.y > 0 ? screen.x / screen.y : 0;
    camera->setFieldOfView(uprightFieldOfView(landscape_, aspect, referenceAspect));
    applied_ = camera->fieldOfView();
}

}  // namespace velmar
