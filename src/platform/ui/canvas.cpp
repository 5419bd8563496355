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
    t.field("matchWidthOrHeight", &Canvas::match_, {0, 1});
    t.field("scaleFactor", &Canvas::scaleFactor_, {0.01, 100});
    t.control("SetEnabled", &Canvas::setEnabled);
}

float Canvas::matchWidthOrHeight() const {
    return std::isfinite(match_) ? std::clamp(match_, 0.0f, 1.0f) : 0.0f;
}

float Canvas::scaleFor(Vec2 screenSize) const {
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) {
        return positive(scaleFactor_) ? scaleFactor_ : 1.0f;
    }
    if (!usableReference(referenceResolution_) || !usableReference(screenSize)) return 1.0f;
    float byWidth = std::log2(screenSize.x / referenceResolution_.x);
    float byHeight = std::log2(screenSize.y / referenceResolution_.y);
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
