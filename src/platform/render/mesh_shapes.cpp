// The builders behind MeshShape, and the check scene files get for shape descriptions.
// Round shapes are surfaces of revolution ("lathe"): a profile in (radius, y) swept
// around the Y axis, so cylinders, spheres, capsules and rings share one winding rule.
#include "platform/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

namespace velmar {

void MeshShape::reflect(RecordBuilder<MeshShape>& r) {
    r.field("shape", &MeshShape::shape);
    r.field("size", &MeshShape::size);
    r.field("radius", &MeshShape::radius);
    r.field("height", &MeshShape::height);
    r.field("width", &MeshShape::width);
    r.field("segments", &MeshShape::segments);
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Adds one flat quad (a, b, c, d counter-clockwise seen from the front) with its own
// vertices, so each face keeps a sharp normal.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void addTriangle(Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c});
    m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 1)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

Mesh makeBox(const MeshShape& s) {
    Vec3 h = s.size * 0.5f;
    Mesh m;
    addQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z});      // +Z
    addQuad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z});  // -Z
    addQuad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z});      // +X
    addQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z});  // -X
    addQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z});      // +Y
    addQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z});  // -Y
    m.recalculateNormals();
    return m;
}

Mesh makePlane(const MeshShape& s) {
    Vec3 h = s.size * 0.5f;
    Mesh m;
    addQuad(m, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z}, {-h.x, 0, -h.z});
    m.recalculateNormals();
    return m;
}

Mesh makeRamp(const MeshShape& s) {
    float x = s.size.x * 0.5f, y = s.size.y, z = s.size.z * 0.5f;
    Mesh m;
    addQuad(m, {-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z});  // base, facing -Y
    addQuad(m, {x, 0, z}, {x, y, z}, {-x, y, z}, {-x, 0, z});    // high end, facing +Z
    addQuad(m, {-x, 0, -z}, {-x, y, z}, {x, y, z}, {x, 0, -z});  // the slope
    addTriangle(m, {x, 0, -z}, {x, y, z}, {x, 0, z});            // +X side
    addTriangle(m, {-x, 0, -z}, {-x, 0, z}, {-x, y, z});         // -X side
    m.recalculateNormals();
    return m;
}

// One point of a lathe profile: its distance from the axis, height and the normal's
// (outward, up) parts there.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Sweeps a profile around +Y. A profile running so that the outside lies to its right
// in the (r, y) plane (up the outside, outwards along the bottom) faces outwards. A
// point on the axis closes its row with triangles instead of slivers. Columns repeat
// the first at the seam so the texture wraps once around.
void lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    auto columns = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        for (std::uint32_t j = 0; j < columns; ++j) {
            float a = 2 * kPi * static_cast<float>(j % static_cast<std::uint32_t>(segments)) /
                      static_cast<float>(segments);
            float sa = std::sin(a), ca = std::cos(a);
            m.vertices.push_back({p.r * sa, p.y, p.r * ca});
            m.normals.push_back(glm::normalize(Vec3(p.nr * sa, p.ny, p.nr * ca)));
            m.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments),
                             static_cast<float>(i) / static_cast<float>(profile.size() - 1)});
        }
    }
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        bool lowOnAxis = profile[i].r == 0, highOnAxis = profile[i + 1].r == 0;
        if (lowOnAxis && highOnAxis) continue;
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            std::uint32_t a = base + static_cast<std::uint32_t>(i) * columns + j;
            std::uint32_t b = a + 1, d = a + columns, c = d + 1;
            if (!lowOnAxis) m.indices.insert(m.indices.end(), {a, b, c});
            if (!highOnAxis) m.indices.insert(m.indices.end(), {a, c, d});
        }
    }
}

// A flat disc at height y, facing up or down, as its own lathe row so its edge stays sharp.
void addDisc(Mesh& m, float radius, float y, bool up, int segments) {
    float ny = up ? 1.0f : -1.0f;
    ProfilePoint rim{radius, y, 0, ny}, centre{0, y, 0, ny};
    if (up) {
        lathe(m, {rim, centre}, segments);
    } else {
        lathe(m, {centre, rim}, segments);
    }
}

Mesh makeCylinder(const MeshShape& s) {
    float h = s.height * 0.5f;
    Mesh m;
    addDisc(m, s.radius, -h, false, s.segments);
    lathe(m, {{s.radius, -h, 1, 0}, {s.radius, h, 1, 0}}, s.segments);
    addDisc(m, s.radius, h, true, s.segments);
    return m;
}

Mesh makeWheel(const MeshShape& s) {
    MeshShape upright = s;
    upright.height = s.width;
    Mesh m = makeCylinder(upright);
    // Turn the Y axis onto X (a quarter turn about Z keeps the winding).
    auto turn = [](Vec3 v) { return Vec3(v.y, -v.x, v.z); };
    for (Vec3& v : m.vertices) v = turn(v);
    for (Vec3& n : m.normals) n = turn(n);
    return m;
}

Mesh makeSphere(const MeshShape& s) {
    int rows = std::max(2, s.segments / 2);
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rows; ++k) {
        float polar = -kPi * 0.5f + kPi * static_cast<float>(k) / static_cast<float>(rows);
        float c = std::cos(polar), sn = std::sin(polar);
        profile.push_back({k == 0 || k == rows ? 0.0f : s.radius * c, s.radius * sn, c, sn});
    }
    Mesh m;
    lathe(m, profile, s.segments);
    return m;
}

Mesh makeCapsule(const MeshShape& s) {
    int rows = std::max(2, s.segments / 4);
    float straight = std::max(0.0f, s.height - 2 * s.radius) * 0.5f;
    std::vector<ProfilePoint> profile;
    // South pole up to the equator, then north from the equator to the pole.
    for (int k = 0; k <= rows; ++k) {
        float polar = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(k) / static_cast<float>(rows);
        float c = std::cos(polar), sn = std::sin(polar);
        profile.push_back({k == 0 ? 0.0f : s.radius * c, -straight + s.radius * sn, c, sn});
    }
    // With no straight part the equator row is already there: a second copy would
    // only add slivers of no area.
    for (int k = straight > 0 ? 0 : 1; k <= rows; ++k) {
        float polar = kPi * 0.5f * static_cast<float>(k) / static_cast<float>(rows);
        float c = std::cos(polar), sn = std::sin(polar);
        profile.push_back({k == rows ? 0.0f : s.radius * c, straight + s.radius * sn, c, sn});
    }
    Mesh m;
    lathe(m, profile, s.segments);
    return m;
}

Mesh makeRing(const MeshShape& s) {
    // The tube's cross-section, counter-clockwise in (r, y) starting on the inside, so
    // the outer side runs upwards and faces out.
    int steps = std::max(3, s.segments / 2);
    float tube = s.width * 0.5f;
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= steps; ++k) {
        float a = -kPi + 2 * kPi * static_cast<float>(k % steps) / static_cast<float>(steps);
        float c = std::cos(a), sn = std::sin(a);
        profile.push_back({s.radius + tube * c, tube * sn, c, sn});
    }
    Mesh m;
    lathe(m, profile, s.segments);
    return m;
}

using Builder = std::function<Mesh(const MeshShape&)>;

const std::map<std::string, Builder>& builders() {
    static const std::map<std::string, Builder> table = {
        {"box", makeBox},           {"plane", makePlane}, {"ramp", makeRamp},
        {"cylinder", makeCylinder}, {"wheel", makeWheel}, {"sphere", makeSphere},
        {"capsule", makeCapsule},   {"ring", makeRing},
    };
    return table;
}

std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump();
}

void checkSize(float value, FieldContext& ctx) {
    if (!std::isfinite(value) || value < 0) ctx.fail("a size of zero or more");
}

void checkShapeName(const MeshShape& s, FieldContext& ctx) {
    if (isKnownShape(s.shape)) return;
    std::string names;
    for (const std::string& n : knownShapes()) names += (names.empty() ? "" : ", ") + n;
    ctx.fail("a known shape (" + names + "), not " + quoted(s.shape));
}

void checkSegments(const MeshShape& s, FieldContext& ctx) {
    if (s.segments >= kMinShapeSegments && s.segments <= kMaxShapeSegments) return;
    ctx.fail("segments from " + std::to_string(kMinShapeSegments) + " to " +
             std::to_string(kMaxShapeSegments));
}

// What each field must hold beyond its type, checked right after it is read so the
// error points at that key.
using Check = void (*)(const MeshShape&, FieldContext&);
const std::map<std::string, Check>& fieldChecks() {
    static const std::map<std::string, Check> table = {
        {"shape", checkShapeName},
        {"size",
         [](const MeshShape& s, FieldContext& ctx) {
             for (int i = 0; i < 3; ++i) checkSize(s.size[i], ctx);
         }},
        {"radius", [](const MeshShape& s, FieldContext& ctx) { checkSize(s.radius, ctx); }},
        {"height", [](const MeshShape& s, FieldContext& ctx) { checkSize(s.height, ctx); }},
        {"width", [](const MeshShape& s, FieldContext& ctx) { checkSize(s.width, ctx); }},
        {"segments", checkSegments},
    };
    return table;
}

}  // namespace

bool isKnownShape(const std::string& name) {
    return builders().count(name) > 0;
}

std::vector<std::string> knownShapes() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : builders()) names.push_back(name);
    return names;
}

std::shared_ptr<const Mesh> buildShape(const MeshShape& shape) {
    // Built once per distinct description for the whole run: scenes repeat a handful of
    // shapes many times. An unknown shape gives an empty mesh (the scene reader refuses
    // unknown shapes before it gets here), and segments are clamped for code that builds
    // descriptions itself.
    static std::map<std::tuple<std::string, float, float, float, float, float, float, int>,
                    std::shared_ptr<const Mesh>>
        cache;
    MeshShape s = shape;
    s.segments = std::clamp(s.segments, kMinShapeSegments, kMaxShapeSegments);
    auto key = std::make_tuple(s.shape, s.size.x, s.size.y, s.size.z, s.radius, s.height, s.width,
                               s.segments);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto found = builders().find(s.shape);
    auto mesh = std::make_shared<const Mesh>(found != builders().end() ? found->second(s) : Mesh{});
    cache.emplace(key, mesh);
    return mesh;
}

void FieldCodec<MeshShape>::read(MeshShape& v, const nlohmann::json& j, FieldContext& ctx) {
    static const RecordBuilder<MeshShape> table = [] {
        RecordBuilder<MeshShape> b;
        MeshShape::reflect(b);
        return b;
    }();
    if (!j.is_object()) ctx.fail("a shape {\"shape\": \"box\", \"size\": [x, y, z], ...}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(ctx, it.key());
        const RecordBuilder<MeshShape>::Field* field = nullptr;
        for (const auto& candidate : table.fields()) {
            if (candidate.name == it.key()) field = &candidate;
        }
        if (!field) ctx.fail("one of the fields shape, size, radius, height, width, segments");
        field->read(v, it.value(), ctx);
        auto check = fieldChecks().find(it.key());
        if (check != fieldChecks().end()) check->second(v, ctx);
    }
}

}  // namespace velmar
