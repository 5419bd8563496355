// Easing curves: how a tween's progress (0..1 of its duration) maps onto the share of
// the way from its start value to its end value. Every curve starts exactly at 0 and
// ends exactly at 1, so a finished tween always sits on its end value; the Back and
// Elastic curves overshoot in between (a button that pops past its size and settles).
#pragma once

#include <cstdint>
#include <string_view>

namespace velmar {

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,  // the default of every tween: quick start, soft landing
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count  // not a curve: the number of curves above
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

float evaluateEase(Ease ease, float t);  // t is clamped to 0..1; 0 -> 0 and 1 -> 1 exactly
std::string_view easeName(Ease ease);    // "OutQuad"; "" for Count or a bad value

}  // namespace velmar
