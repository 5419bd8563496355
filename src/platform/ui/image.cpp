#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

namespace velmar {

namespace {

// A meter fed by a division by zero must not draw garbage: not a number is empty.
float clampUnit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

FillOrigin firstOrigin(FillMethod method) {
    return method == FillMethod::Horizontal ? FillOrigin::Left : FillOrigin::Bottom;
}

}  // namespace

bool fillOriginFits(FillMethod method, FillOrigin origin) {
    bool sideways = origin == FillOrigin::Left || origin == FillOrigin::Right;
    switch (method) {
        case FillMethod::Horizontal:
            return sideways;
        case FillMethod::Vertical:
            return !sideways;
        case FillMethod::Radial360:
            return true;
    }
    // Reached only by a value that matches no case above; such a method accepts no origin.
    return false;
}

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("color", &Image::color_);
    t.field("type", &Image::type_);
    t.field("fillMethod", &Image::fillMethod_);
    t.field("fillOrigin", &Image::fillOrigin_);
    t.field("fillAmount", &Image::fillAmount_, {0, 1});
    t.field("fillClockwise", &Image::fillClockwise_);
    t.field("sprite", &Image::sprite_);
    t.field("raycastTarget", &Image::raycastTarget_);
    t.field("disabledColor", &Image::disabledColor_);
    t.control("SetFillAmount", &Image::setFillAmount);
}

// Scene files write the member directly, so reading clamps too.
float Image::fillAmount() const {
    return clampUnit(fillAmount_);
}

void Image::setFillAmount(float amount) {
    fillAmount_ = clampUnit(amount);
}

FillOrigin Image::fillOrigin() const {
    // A stored Bottom with a Horizontal fill reads as Left, and a stored Left with a Vertical fill
    // reads as Bottom.
    return fillOriginFits(fillMethod_, fillOrigin_) ? fillOrigin_ : firstOrigin(fillMethod_);
}

Color Image::drawnColor() const {
    auto tinted = [this](Color t) {
        return Color{color_.r * t.r, color_.g * t.g, color_.b * t.b, color_.a * t.a};
    };
    const Button* button = gameObject().getComponent<Button>();
    if (!button) {
        // A mark on a button's face (its icon: a child that catches no presses) dims
        // with a button that cannot be pressed, so a locked arrow does not look live.
        const GameObject* face = gameObject().parent();
        const Button* faceButton = face ? face->getComponent<Button>() : nullptr;
        const Image* faceImage = face ? face->getComponent<Image>() : nullptr;
        if (!raycastTarget_ && faceButton && faceImage && !faceButton->interactable()) {
            return tinted(faceImage->disabledColor());
        }
        return color_;
    }
    if (!button->interactable()) return tinted(disabledColor_);
    if (button->usable() && eventSystem().pressedButton().get() == button) {
        return tinted(kPressedTint);
    }
    return color_;
}

void Image::awake() {
    if (type_ == ImageType::Filled && !fillOriginFits(fillMethod_, fillOrigin_)) {
        log::warn("Image on " + gameObject().name() + ": a " + std::string(enumName(fillMethod_)) +
                  " fill cannot start at the " + std::string(enumName(fillOrigin_)) +
                  "; it starts at the " + std::string(enumName(fillOrigin())));
    }
}

}  // namespace velmar
