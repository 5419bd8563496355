// The icon shapes; see ui_icon_sprites.h. Each is built from a few primitives (discs,
// rounded boxes, capsules, triangles) joined, cut and intersected as distances.
#include "platform/ui/ui_icon_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velmar {

namespace {

float circle(Vec2 p, Vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}

// A box of half size `half` around `centre`, its corners rounded by `radius`.
float box(Vec2 p, Vec2 centre, Vec2 half, float radius = 0) {
    const Vec2 q = glm::abs(p - centre) - half + radius;
    return glm::length(glm::max(q, Vec2(0, 0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A line from a to b, `radius` thick on each side, with round ends.
float capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

float cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The exact distance to a triangle, either winding.
float triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    const Vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    auto towards = [](Vec2 v, Vec2 e) {
        return v - e * std::clamp(glm::dot(v, e) / glm::dot(e, e), 0.0f, 1.0f);
    };
    const Vec2 pq0 = towards(v0, e0), pq1 = towards(v1, e1), pq2 = towards(v2, e2);
    const float s = cross2(e0, e2) < 0 ? -1.0f : 1.0f;
    const float d = std::min({glm::dot(pq0, pq0), glm::dot(pq1, pq1), glm::dot(pq2, pq2)});
    const float side = std::min({s * cross2(v0, e0), s * cross2(v1, e1), s * cross2(v2, e2)});
    return -std::sqrt(d) * (side < 0 ? -1.0f : 1.0f);
}

float join(float a, float b) {
    return std::min(a, b);
}
float cut(float from, float hole) {
    return std::max(from, -hole);
}

// Horizontal ribs cut across a pedal between `top` and `bottom`.
float ribs(Vec2 p, float left, float right, float top, float bottom, int count) {
    float d = 1e9f;
    const float step = (bottom - top) / static_cast<float>(count + 1);
    for (int i = 1; i <= count; ++i) {
        const float y = top + step * static_cast<float>(i);
        d = join(d, box(p, {(left + right) * 0.5f, y}, {(right - left) * 0.5f, 0.028f}, 0.02f));
    }
    return d;
}

}  // namespace

UiSprite iconSprite(std::uint64_t id, IconShape shape) {
    UiSprite s;
    s.id = id;
    s.width = kIconTexels;
    s.height = kIconTexels;
    s.coverage.resize(static_cast<std::size_t>(kIconTexels) * kIconTexels);
    for (int y = 0; y < kIconTexels; ++y) {
        for (int x = 0; x < kIconTexels; ++x) {
            const Vec2 p{(float(x) + 0.5f) / kIconTexels, (float(y) + 0.5f) / kIconTexels};
            const float inside = 0.5f - shape(p) * kIconTexels;  // texels, smooth over one
            s.coverage[static_cast<std::size_t>(y) * kIconTexels + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(inside, 0.0f, 1.0f) * 255.0f));
        }
    }
    return s;
}

namespace icons {

// Pointing right; the other arrows are this one turned.
float arrowRight(Vec2 p) {
    const float head = triangle(p, {0.47f, 0.14f}, {0.90f, 0.5f}, {0.47f, 0.86f}) - 0.02f;
    const float shaft = box(p, {0.33f, 0.5f}, {0.21f, 0.12f}, 0.03f);
    return join(head, shaft);
}
float arrowLeft(Vec2 p) {
    return arrowRight({1 - p.x, p.y});
}
float arrowUp(Vec2 p) {
    return arrowRight({1 - p.y, p.x});
}
float arrowDown(Vec2 p) {
    return arrowRight({p.y, p.x});
}

float pedalGas(Vec2 p) {
    const float plate = box(p, {0.5f, 0.5f}, {0.2f, 0.4f}, 0.08f);
    return cut(plate, ribs(p, 0.38f, 0.62f, 0.1f, 0.9f, 5));
}

float pedalBrake(Vec2 p) {
    const float plate = box(p, {0.5f, 0.5f}, {0.36f, 0.26f}, 0.08f);
    return cut(plate, ribs(p, 0.24f, 0.76f, 0.24f, 0.76f, 3));
}

float pause(Vec2 p) {
    return join(box(p, {0.35f, 0.5f}, {0.09f, 0.32f}, 0.04f),
                box(p, {0.65f, 0.5f}, {0.09f, 0.32f}, 0.04f));
}

float lock(Vec2 p) {
    // The shackle: a round band over the body, its legs running down into it.
    const Vec2 hub{0.5f, 0.36f};
    const float band = std::abs(circle(p, hub, 0.2f)) - 0.065f;
    const float upper = p.y < hub.y ? band : std::abs(std::abs(p.x - hub.x) - 0.2f) - 0.065f;
    const float shackle = std::max(upper, p.y - 0.6f);
    const float body = box(p, {0.5f, 0.7f}, {0.32f, 0.22f}, 0.06f);
    const float keyhole = join(circle(p, {0.5f, 0.66f}, 0.065f), box(p, {0.5f, 0.76f}, {0.03f, 0.08f}));
    return join(shackle, cut(body, keyhole));
}

float coin(Vec2 p) {
    const float disc = circle(p, {0.5f, 0.5f}, 0.46f);
    const float rimLine = std::abs(circle(p, {0.5f, 0.5f}, 0.34f)) - 0.035f;
    return cut(disc, rimLine);
}

float close(Vec2 p) {
    return join(capsule(p, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.08f),
                capsule(p, {0.78f, 0.22f}, {0.22f, 0.78f}, 0.08f));
}

float trophy(Vec2 p) {
    // The cup: the part of a disc below its rim, a band across its top.
    const float bowl = std::max(circle(p, {0.5f, 0.16f}, 0.3f), 0.1f - p.y);
    const float rim = box(p, {0.5f, 0.16f}, {0.3f, 0.06f});
    // The handles: the outer halves of two rings at the cup's sides.
    const float handles = join(std::max(std::abs(circle(p, {0.22f, 0.27f}, 0.11f)) - 0.035f, p.x - 0.22f),
                               std::max(std::abs(circle(p, {0.78f, 0.27f}, 0.11f)) - 0.035f, 0.78f - p.x));
    const float stem = box(p, {0.5f, 0.62f}, {0.06f, 0.14f});
    const float base = box(p, {0.5f, 0.84f}, {0.24f, 0.07f}, 0.03f);
    return join(join(join(bowl, rim), handles), join(stem, base));
}

float warning(Vec2 p) {
    const float sign = triangle(p, {0.5f, 0.1f}, {0.93f, 0.88f}, {0.07f, 0.88f}) - 0.03f;
    const float mark = join(capsule(p, {0.5f, 0.38f}, {0.5f, 0.62f}, 0.055f),
                            circle(p, {0.5f, 0.76f}, 0.06f));
    return cut(sign, mark);
}

}  // namespace icons

}  // namespace velmar
