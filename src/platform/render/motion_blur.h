// MotionBlur: a blur along the view's motion, drawn over its camera's image while the
// behaviour is enabled (the game switches it on for a nitro burst). Goes on an object
// with a Camera; the amount is how much of the previous frames shows through, 0..1.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace velmar {

class MotionBlur : public Behaviour {  // registered as "MotionBlur"
public:
    static void reflect(TypeBuilder<MotionBlur>& t);

    float amount() const;          // the "amount" field, clamped to 0..1
    void setAmount(float amount);  // clamped to 0..1; NaN ignored

private:
    float amount_ = 0.5f;
};

}  // namespace velmar
