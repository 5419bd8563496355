#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/app/log.h"
#include "platform/core/game_object.h"

namespace velmar {

namespace {

bool positive(float v) {
    return std::isfinite(v) && v > 0;
}

bool usableReference(Vec2 size) {
    return positive(size.x) && positive(size.y);
}

}  // namespace

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("sortingOrder", &Canvas::sortingOrder_, {-32768, 32767});
    t.field("overrideSorting", &Canvas::overrideSorting_);
    t.field("scaleMode", &Canvas::scaleMode_);
    t.field("referenceResolution", &Canvas::referenceResolution_, {1, 16384});
    t.field("portraitReferenceResolution", &Canvas::portraitReference_, {0, 16384});
    t.field("screenMatchMode", &Canvas::screenMatch_);
    t.field("matchWidthOrHeight", &Canvas::match_, {0, 1});
    t.field("scaleFactor", &Canvas::scaleFactor_, {0.01, 100});
    t.control("SetEnabled", &Canvas::setEnabled);
}

float Canvas::matchWidthOrHeight() const {
    // NaN would pass straight through std::clamp, so it is caught first; infinities also become 0,
    // which follows the width.
    return std::isfinite(match_) ? std::clamp(match_, 0.0f, 1.0f) : 0.0f;
}

Vec2 Canvas::referenceFor(Vec2 screenSize) const {
    const bool upright = isPortrait(screenSize) && portraitReference_ != Vec2(0, 0);
    return upright ? portraitReference_ : referenceResolution_;
}

float Canvas::scaleFor(Vec2 screenSize) const {
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) {
        return positive(scaleFactor_) ? scaleFactor_ : 1.0f;
    }
    const Vec2 reference = referenceFor(screenSize);
    if (!usableReference(reference) || !usableReference(screenSize)) return 1.0f;
    if (screenMatch_ == ScreenMatchMode::Expand) {
        return std::min(screenSize.x / reference.x, screenSize.y / reference.y);
    }
    float byWidth = std::log2(screenSize.x / reference.x);
    float byHeight = std::log2(screenSize.y / reference.y);
    return std::exp2(byWidth + (byHeight - byWidth) * matchWidthOrHeight());
}

void Canvas::awake() {
    // A broken value in a scene file would otherwise just show a wrongly sized panel.
    const std::string& name = gameObject().name();
    if (scaleMode_ == CanvasScaleMode::ScaleWithScreen && !usableReference(referenceResolution_)) {
        log::warn("Canvas on " + name +
                  ": the reference resolution must be positive; using "
                  "a scale of 1");
    }
    if (portraitReference_ != Vec2(0, 0) && !usableReference(portraitReference_)) {
        log::warn("Canvas on " + name +
                  ": the portrait reference resolution must be positive in both sizes or "
                  "[0, 0]; using a scale of 1 in portrait");
    }
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize && !positive(scaleFactor_)) {
        log::warn("Canvas on " + name + ": the scale factor must be positive; using 1");
    }
}

bool shownByCanvases(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (const Canvas* canvas = o->getComponent<Canvas>(); canvas && !canvas->enabled()) {
            return false;
        }
    }
    return true;
}

}  // namespace velmar
