// Fill geometry; see ui_batch_fill.h.
#include "platform/ui/ui_batch_fill.h"

#include <algorithm>
#include <cmath>

namespace velmar {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurn = 2 * kPi;

void addQuad(std::vector<Vec2>& out, Vec2 lo, Vec2 hi) {
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    out.insert(out.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
}

// Screen angles grow clockwise (y points down): right 0, bottom a quarter turn.
float startAngle(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Right:
            return 0;
        case FillOrigin::Bottom:
            return kPi / 2;
        case FillOrigin::Left:
            return kPi;
        case FillOrigin::Top:
            return -kPi / 2;
    }
    return 0;
}

// Where the ray at `angle` from the centre leaves the square [-1, 1]^2.
Vec2 squareEdge(float angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

// A fan from the centre; between the sweep's ends it passes through each corner of the
// square, so every triangle lies along a single side and the outline stays straight.
void addRadial(std::vector<Vec2>& out, const UiRect& r, const UiDrawItem& image) {
    const float sign = image.fillClockwise ? 1.0f : -1.0f;
    const float from = startAngle(image.fillOrigin);
    const float to = from + sign * image.fillAmount * kTurn;
    std::vector<float> angles{from};
    for (int k = -8; k <= 8; ++k) {
        const float corner = kPi / 4 + float(k) * kPi / 2;
        if ((corner - from) * sign > 0 && (to - corner) * sign > 0) angles.push_back(corner);
    }
    std::sort(angles.begin() + 1, angles.end(),
              [sign](float a, float b) { return a * sign < b * sign; });
    angles.push_back(to);
    const Vec2 centre = r.center();
    const Vec2 half = r.size * 0.5f;
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        out.insert(out.end(), {centre, centre + squareEdge(angles[i]) * half,
                               centre + squareEdge(angles[i + 1]) * half});
    }
}

}  // namespace

std::vector<Vec2> fillTriangles(const UiDrawItem& image) {
    std::vector<Vec2> out;
    const UiRect& r = image.rect;
    if (!(r.size.x > 0 && r.size.y > 0)) return out;
    const bool filled = image.imageType == ImageType::Filled;
    const float amount = filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (!(amount > 0)) return out;  // also a fill that is not a number
    if (amount >= 1) {
        addQuad(out, r.min, r.max());
        return out;
    }
    const Vec2 lo = r.min, hi = r.max();
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            if (image.fillOrigin == FillOrigin::Right) {
                addQuad(out, {hi.x - r.size.x * amount, lo.y}, hi);
            } else {
                addQuad(out, lo, {lo.x + r.size.x * amount, hi.y});
            }
            break;
        case FillMethod::Vertical:
            if (image.fillOrigin == FillOrigin::Top) {
                addQuad(out, lo, {hi.x, lo.y + r.size.y * amount});
            } else {
                addQuad(out, {lo.x, hi.y - r.size.y * amount}, hi);
            }
            break;
        case FillMethod::Radial360:
            addRadial(out, r, image);
            break;
    }
    return out;
}

}  // namespace velmar
