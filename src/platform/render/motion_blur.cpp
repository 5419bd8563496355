// MotionBlur's fields and controls.
#include "platform/render/motion_blur.h"

#include <algorithm>
#include <cmath>

namespace velmar {

void MotionBlur::reflect(TypeBuilder<MotionBlur>& t) {
    t.field("amount", &MotionBlur::amount_, {0, 1});
    t.control("SetAmount", &MotionBlur::setAmount);
}

float MotionBlur::amount() const {
    return std::isnan(amount_) ? 0 : std::clamp(amount_, 0.0f, 1.0f);
}

void MotionBlur::setAmount(float amount) {
    if (!std::isnan(amount)) amount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace velmar
