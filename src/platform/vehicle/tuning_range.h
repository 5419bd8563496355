// TuningRange: the allowed range of a component's tuning value (a float field set in a
// prefab), and the one way such values are checked when the component starts: a value
// outside its range, or not a number, is clamped in with one error line naming the
// field, what is allowed and what is used instead, so a typo in a car's file shows at
// once instead of as a car that flies off or never moves.
#pragma once

#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/field_codec.h"

namespace velmar {

template <class T>
struct TuningRange {
    const char* name;  // the field's name in scene files
    float T::*field;
    float min;
    float max;  // kNoTuningLimit: no upper bound
};

inline constexpr float kNoTuningLimit = std::numeric_limits<float>::infinity();

// What a scene file may write for a tuning value: its range, where "no upper bound" stops
// at kLargestTuning (forces in N, speeds in m/s, times in s: a larger value can only be a
// typo or an overflow). The scene reader refuses the file past it; clampTunings still
// guards values the game's code sets.
inline constexpr float kLargestTuning = 1e7f;
template <class T>
constexpr FieldRange sceneRange(const TuningRange<T>& r) {
    return {r.min, r.max == kNoTuningLimit ? kLargestTuning : r.max};
}

// Clamps `value` into [min, max] (a non-number becomes min); returns what to log, or ""
// when the value was fine.
std::string clampTuning(float& value, std::string_view name, float min, float max);
// Logs one error per clamped value, prefixed by `who` (the component and its object).
void reportTuning(const std::string& who, const std::string& problem);

template <class T>
void clampTunings(T& owner, std::span<const TuningRange<T>> ranges, const std::string& who) {
    for (const TuningRange<T>& r : ranges) {
        std::string problem = clampTuning(owner.*r.field, r.name, r.min, r.max);
        if (!problem.empty()) reportTuning(who, problem);
    }
}

}  // namespace velmar
