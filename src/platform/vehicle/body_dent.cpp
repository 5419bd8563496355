// Body dents (see body_dent.h): the falloff, the inward push and its caps.
#include "platform/vehicle/body_dent.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include <glm/geometric.hpp>

namespace velmar {

void DentSettings::reflect(RecordBuilder<DentSettings>& r) {
    r.field("radius", &DentSettings::radius, {0, 100});
    r.field("radiusPerSpeed", &DentSettings::radiusPerSpeed, {0, 10});
    r.field("maxRadius", &DentSettings::maxRadius, {0, 100});
    r.field("depthPerSpeed", &DentSettings::depthPerSpeed, {0, 10});
    r.field("maxDepth", &DentSettings::maxDepth, {0, 10});
    r.field("minImpactSpeed", &DentSettings::minImpactSpeed, {0, 1e4});
    r.field("scatter", &DentSettings::scatter, {0, 10});
    r.field("buckle", &DentSettings::buckle, {0, 1});
    r.field("buckleLength", &DentSettings::buckleLength, {0.05f, 10});
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A value that is not a finite positive number counts as none at all: a broken prefab
// value must not fling vertices away.
float positiveOrZero(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// 1 at the contact, 0 at the edge of the dent, with no crease at either end.
float falloff(float distance, float radius) {
    float t = std::clamp(distance / radius, 0.0f, 1.0f);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

struct Push {
    Vec3 point;   // contact
    Vec3 inward;  // unit, into the body
    Vec3 centre;  // of the mesh's bounds
    float radius;
    float peak;     // depth at the contact
    float scatter;  // scatter amplitude at the contact
    float buckle;        // ridge height per metre of travel
    float buckleLength;  // ridge to ridge, m
};

// How far the skin at `p` stands out for `depth` of travel: away from the line of the
// push through the centre, in ridges along the push that start flat at the struck face
// (a crushed nose is pushed in, not out). Zero on that line and for no buckle.
Vec3 buckleOf(const Push& push, Vec3 p, float depth) {
    if (push.buckle <= 0) return Vec3(0);
    Vec3 fromAxis = p - push.centre;
    fromAxis -= push.inward * glm::dot(fromAxis, push.inward);
    float off = glm::length(fromAxis);
    if (!(off > 1e-4f)) return Vec3(0);
    float behind = std::max(0.0f, glm::dot(p - push.point, push.inward));
    float ridge = 0.5f - 0.5f * std::cos(2 * kPi * behind / push.buckleLength);
    return fromAxis / off * (push.buckle * depth * ridge);
}

// Where the vertex at `p` goes, relative to `p`; zero when it stays.
Vec3 displacement(const Push& push, Vec3 p, Random& rng) {
    float distance = glm::length(p - push.point);
    if (distance > push.radius) return Vec3(0);
    // Distance left to the middle of the body along the push; vertices on the far side
    // of the middle belong to the other face and stay.
    float room = glm::dot(push.centre - p, push.inward);
    if (room <= 0) return Vec3(0);
    float fall = falloff(distance, push.radius);
    float depth = push.peak * fall;
    float amplitude = std::min(push.scatter * fall, depth);
    Vec3 offset = push.inward * depth + buckleOf(push, p, depth);
    if (amplitude > 0) {
        offset += Vec3(rng.floatInclusive(-amplitude, amplitude),
                       rng.floatInclusive(-amplitude, amplitude),
                       rng.floatInclusive(-amplitude, amplitude));
    }
    // Never outward, never more than halfway to the middle.
    float along = glm::dot(offset, push.inward);
    float capped = std::clamp(along, 0.0f, 0.5f * room);
    return offset + push.inward * (capped - along);
}

}  // namespace

int dentMesh(Mesh& mesh, const DentImpact& impact, const DentSettings& settings, Random& rng) {
    if (mesh.vertices.empty()) return 0;
    if (!std::isfinite(impact.speed) || impact.speed < settings.minImpactSpeed) return 0;
    const float harder = impact.speed - settings.minImpactSpeed;
    float radius = positiveOrZero(settings.radius);
    radius = std::min(radius + positiveOrZero(harder * positiveOrZero(settings.radiusPerSpeed)),
                      std::max(radius, positiveOrZero(settings.maxRadius)));
    float peak = std::min(positiveOrZero(harder * positiveOrZero(settings.depthPerSpeed)),
                          positiveOrZero(settings.maxDepth));
    float normalLength = glm::length(impact.normal);
    if (radius == 0 || peak == 0 || !(normalLength > 1e-6f) || !std::isfinite(normalLength)) {
        return 0;
    }
    if (!std::isfinite(impact.point.x + impact.point.y + impact.point.z)) return 0;

    Push push;
    push.point = impact.point;
    push.centre = impact.centre.value_or((mesh.boundsMin() + mesh.boundsMax()) * 0.5f);
    if (!std::isfinite(push.centre.x + push.centre.y + push.centre.z)) return 0;
    push.inward = impact.normal / normalLength;
    if (glm::dot(push.centre - push.point, push.inward) < 0) push.inward = -push.inward;
    push.radius = radius;
    push.peak = peak;
    push.scatter = positiveOrZero(impact.randomness) * positiveOrZero(settings.scatter);
    push.buckle = std::min(positiveOrZero(settings.buckle), 1.0f);
    push.buckleLength = std::max(positiveOrZero(settings.buckleLength), 0.05f);

    // One displacement per distinct position, looked up by the position before the hit,
    // so every copy of a split vertex lands in the same place.
    std::map<std::tuple<float, float, float>, Vec3> moved;
    int count = 0;
    for (Vec3& v : mesh.vertices) {
        if (glm::length(v - push.point) > radius) continue;  // most of the body: no lookup
        auto key = std::make_tuple(v.x, v.y, v.z);
        auto it = moved.find(key);
        if (it == moved.end()) it = moved.emplace(key, displacement(push, v, rng)).first;
        if (it->second == Vec3(0)) continue;
        v += it->second;
        ++count;
    }
    if (count > 0) mesh.recalculateNormals();
    return count;
}

}  // namespace velmar
