/*
 * Checks one tuning value against its allowed range, pulls it inside when needed and returns a
 * text describing the problem, which a separate call logs under the caller's name; an empty text
 * means the value was left alone.
 */
#include "platform/vehicle/tuning_range.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/app/log.h"

namespace velmar {

namespace {

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

std::string clampTuning(float& value, std::string_view name, float min, float max) {
    if (std::isfinite(value) && value >= min && value <= max) return "";
    // NaN and the infinities take min; std::clamp alone would let NaN through.
    float fixed = std::isfinite(value) ? std::clamp(value, min, max) : min;
    std::string allowed = std::isinf(max) ? "at least " + number(min)
                                          : "within " + number(min) + " and " + number(max);
    std::string problem = std::string(name) + " must be " + allowed + ", not " + number(value) +
                          "; using " + number(fixed);
    value = fixed;
    return problem;
}

void reportTuning(const std::string& who, const std::string& problem) {
    log::error(who + ": " + problem);
}

}  // namespace velmar
