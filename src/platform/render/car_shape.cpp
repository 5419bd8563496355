// The car body loft and the parts cut from it.
//
// Index: 1. profiles (monotone curves through the side and top views)
//        2. stations (the cross-sections along the car) and their outlines
//        3. the surface grid, its regions (panels, glass) and the body
//        4. panels, glass, bed and the pieces placed on the ends
//        5. the shape check and the cache of built parts
//
// A cross-section is the outline of the car's right half from the middle of the floor
// to the middle of the roof, always with the same number of points in the same runs
// (floor, lower edge, flank, shoulder, glasshouse side, roof edge, roof), mirrored for
// the left half. Runs that a section does not have (no glasshouse over the bonnet)
// shrink to a point, so neighbouring sections always join point for point and a panel
// or a window is a rectangle of the grid.
#include "platform/render/car_shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <sstream>

namespace velmar {

void CarPanel::reflect(RecordBuilder<CarPanel>& r) {
    r.field("name", &CarPanel::name);
    r.field("kind", &CarPanel::kind);
    r.field("from", &CarPanel::from);
    r.field("to", &CarPanel::to);
}

void CarLamp::reflect(RecordBuilder<CarLamp>& r) {
    r.field("x", &CarLamp::x);
    r.field("y", &CarLamp::y);
    r.field("width", &CarLamp::width);
    r.field("height", &CarLamp::height);
}

void CarShape::reflect(RecordBuilder<CarShape>& r) {
    r.field("side", &CarShape::side);
    r.field("plan", &CarShape::plan);
    r.field("belt", &CarShape::belt);
    r.field("tumblehome", &CarShape::tumblehome);
    r.field("pillar", &CarShape::pillar);
    r.field("pillars", &CarShape::pillars);
    r.field("arches", &CarShape::arches);
    r.field("bed", &CarShape::bed);
    r.field("bedWall", &CarShape::bedWall);
    r.field("panels", &CarShape::panels);
    r.field("bumpers", &CarShape::bumpers);
    r.field("headlights", &CarShape::headlights);
    r.field("taillights", &CarShape::taillights);
    r.field("grille", &CarShape::grille);
    r.field("step", &CarShape::step);
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Runs of a half-section, as the index where each ends.
constexpr int kFloorEnd = 3;                 // floor, from the middle out
constexpr int kEdgeEnd = kFloorEnd + 3;      // the rounded lower edge
constexpr int kFlankEnd = kEdgeEnd + 5;      // the flank, up to below the window line
constexpr int kShoulderEnd = kFlankEnd + 3;  // the shoulder, ending on the window line
constexpr int kGlassEnd = kShoulderEnd + 4;  // the glasshouse side (a bed: its rail top)
constexpr int kRoofEdgeEnd = kGlassEnd + 3;  // the roof's edge (a bed: its inner wall)
constexpr int kTop = kRoofEdgeEnd + 4;       // the roof, to the middle (a bed: its floor)
constexpr int kHalf = kTop + 1;              // points in a half-section
constexpr int kRing = 2 * kTop;              // points around a whole section

constexpr float kEdgeRadius = 0.07f;
constexpr float kShoulderRadius = 0.05f;
constexpr float kRoofEdgeRadius = 0.08f;
constexpr float kRoofCrown = 0.025f;      // the roof and lids rise this much in the middle
constexpr float kFullGlasshouse = 0.4f;   // height at which the tumblehome is complete
constexpr float kRecess = 0.025f;         // the body pressed in under a panel
constexpr float kPanelLift = 0.004f;      // a panel's outside over the body's surface
constexpr float kPanelThickness = 0.03f;  // a panel's skin
constexpr float kGlassLift = 0.006f;
constexpr float kMinWindow = 0.05f;       // glasshouse height below which no glass shows
constexpr float kScreenSlope = 0.35f;     // roof slope above which the top is a window
constexpr float kLampDepth = 0.06f;
constexpr float kPlateWidth = 0.52f, kPlateHeight = 0.12f, kPlateDepth = 0.012f;

// ---- 1. profiles -------------------------------------------------------------------

// A curve through (z, value) points, smooth and without overshoot between them
// (monotone cubic Hermite). Points at one z split it into separate pieces (a step).
struct Curve {
    std::vector<float> z, v, slope;

    static Curve through(std::vector<float> zs, std::vector<float> vs) {
        Curve c{std::move(zs), std::move(vs), {}};
        const std::size_t n = c.z.size();
        c.slope.assign(n, 0);
        auto secant = [&](std::size_t i) -> std::optional<float> {  // segment i to i+1
            if (i + 1 >= n || c.z[i + 1] - c.z[i] <= 0) return std::nullopt;
            return (c.v[i + 1] - c.v[i]) / (c.z[i + 1] - c.z[i]);
        };
        for (std::size_t i = 0; i < n; ++i) {
            auto before = i > 0 ? secant(i - 1) : std::nullopt;
            auto after = secant(i);
            if (before && after) {
                float m = (*before * *after <= 0) ? 0 : (*before + *after) * 0.5f;
                float limit = 3 * std::min(std::abs(*before), std::abs(*after));
                c.slope[i] = std::clamp(m, -limit, limit);
            } else if (before || after) {
                c.slope[i] = before ? *before : *after;
            }
        }
        return c;
    }

    // The value on segment i (z[i] <= z <= z[i + 1]).
    float onSegment(std::size_t i, float at) const {
        const float dz = z[i + 1] - z[i];
        if (dz <= 0) return v[i + 1];
        const float s = std::clamp((at - z[i]) / dz, 0.0f, 1.0f);
        const float s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * v[i] + (s3 - 2 * s2 + s) * dz * slope[i] +
               (-2 * s3 + 3 * s2) * v[i + 1] + (s3 - s2) * dz * slope[i + 1];
    }

    float at(float where) const {
        if (z.empty()) return 0;
        if (where <= z.front()) return v.front();
        if (where >= z.back()) return v.back();
        std::size_t i = 0;
        while (i + 2 < z.size() && z[i + 1] <= where) ++i;
        return onSegment(i, where);
    }
};

// ---- 2. stations -------------------------------------------------------------------

struct Station {
    float z = 0;
    float sill = 0;  // the bottom, arches included
    float top = 0;
    float half = 0;  // half width at the window line
    bool bed = false;
    std::array<Vec2, kHalf> outline{};  // (x, y) of the right half, floor middle first
};

float archBottom(const CarShape& s, float z, float sill) {
    for (const Vec3& a : s.arches) {
        const float dz = z - a.x;
        if (std::abs(dz) < a.z) sill = std::max(sill, a.y + std::sqrt(a.z * a.z - dz * dz));
    }
    return sill;
}

// Where cross-sections must fall besides the even spacing: the edges of panels, bed,
// pillars and windows, and along every arch.
std::vector<float> breakpoints(const CarShape& s) {
    std::vector<float> cuts;
    for (const CarPanel& p : s.panels) cuts.insert(cuts.end(), {p.from, p.to});
    for (float z : s.pillars) cuts.insert(cuts.end(), {z - s.pillar * 0.5f, z + s.pillar * 0.5f});
    if (s.bed.x < s.bed.y) cuts.insert(cuts.end(), {s.bed.x, s.bed.y});
    for (const Vec3& a : s.arches) {
        cuts.insert(cuts.end(), {a.x - a.z - 0.005f, a.x + a.z + 0.005f});
        for (int k = 0; k <= 8; ++k) cuts.push_back(a.x + a.z * std::cos(kPi * k / 8.0f));
    }
    return cuts;
}

void buildOutline(const CarShape& s, Station& st) {
    const float b = st.sill, w = st.half;
    const float t = std::max(st.top, b + 0.02f);
    const float e = std::min(s.belt, t);  // top of the lower body
    const float edge = std::min({kEdgeRadius, (e - b) * 0.3f, w * 0.3f});
    const float shoulder = std::min(kShoulderRadius, std::max(0.0f, e - b - edge) * 0.5f);
    auto& o = st.outline;
    auto run = [&](int from, int to, auto point) {  // points from+1 .. to
        for (int i = from + 1; i <= to; ++i) o[i] = point(float(i - from) / float(to - from));
    };
    auto arc = [](Vec2 centre, float radius, float a0, float a1) {
        return [=](float u) {
            float a = a0 + (a1 - a0) * u;
            return centre + radius * Vec2(std::cos(a), std::sin(a));
        };
    };
    auto line = [](Vec2 p, Vec2 q) { return [=](float u) { return p + (q - p) * u; }; };

    o[0] = {0, b};
    run(0, kFloorEnd, line({0, b}, {w - edge, b}));
    run(kFloorEnd, kEdgeEnd, arc({w - edge, b + edge}, edge, -kPi / 2, 0));
    // The flank bulges a touch, as pressed steel does.
    run(kEdgeEnd, kFlankEnd, [&](float u) {
        return Vec2(w + 0.012f * std::sin(kPi * u), b + edge + (e - shoulder - b - edge) * u);
    });
    run(kFlankEnd, kShoulderEnd, arc({w - shoulder, e - shoulder}, shoulder, 0, kPi / 2));
    const Vec2 shoulderTop = o[kShoulderEnd];
    if (st.bed) {
        const float inner = std::max(0.0f, w - s.bedWall);
        // Over a wheel arch the floor rises with the arch (the wheel's hump in the bed).
        const float floor = std::min(std::max(s.bed.z, b + 0.04f), e - 0.02f);
        run(kShoulderEnd, kGlassEnd, line(shoulderTop, {inner, e}));
        run(kGlassEnd, kRoofEdgeEnd, line({inner, e}, {inner, floor}));
        run(kRoofEdgeEnd, kTop, line({inner, floor}, {0, floor}));
        return;
    }
    const float h = t - e;
    const float lean = s.tumblehome * std::clamp(h / kFullGlasshouse, 0.0f, 1.0f);
    const float roofSide = std::max(0.02f, shoulderTop.x - lean);
    const float roofEdge = std::min({kRoofEdgeRadius, h * 0.5f, roofSide * 0.5f});
    run(kShoulderEnd, kGlassEnd, line(shoulderTop, {roofSide, t - roofEdge}));
    run(kGlassEnd, kRoofEdgeEnd, arc({roofSide - roofEdge, t - roofEdge}, roofEdge, 0, kPi / 2));
    const float roofHalf = roofSide - roofEdge;
    run(kRoofEdgeEnd, kTop, [&](float u) {
        float x = roofHalf * (1 - u);
        float r = roofHalf > 0 ? x / roofHalf : 0;
        return Vec2(x, t + kRoofCrown * roofHalf * (1 - r * r));
    });
}

std::vector<Station> stationsOf(const CarShape& s) {
    std::vector<float> pz, ps, pt, qz, qw;
    for (const Vec3& p : s.side) pz.push_back(p.x), ps.push_back(p.y), pt.push_back(p.z);
    for (const Vec2& p : s.plan) qz.push_back(p.x), qw.push_back(p.y);
    const Curve sill = Curve::through(pz, ps), top = Curve::through(pz, pt);
    const Curve half = Curve::through(qz, qw);
    std::vector<float> cuts = breakpoints(s);
    std::sort(cuts.begin(), cuts.end());
    const float step = std::max(s.step, 0.02f);

    std::vector<Station> out;
    auto emit = [&](float z, float b, float t) {
        Station st;
        st.z = z;
        st.sill = archBottom(s, z, b);
        st.top = t;
        st.half = std::max(0.05f, half.at(z));
        st.bed = s.bed.x < s.bed.y && z >= s.bed.x - 1e-4f && z <= s.bed.y + 1e-4f &&
                 t <= s.belt + 1e-3f;
        buildOutline(s, st);
        out.push_back(st);
    };
    for (std::size_t i = 0; i + 1 < s.side.size(); ++i) {
        const float z0 = pz[i], z1 = pz[i + 1];
        if (out.empty()) emit(z0, ps[i], pt[i]);
        if (z1 <= z0) {  // a step: a second section at the same place
            emit(z1, ps[i + 1], pt[i + 1]);
            continue;
        }
        std::vector<float> inside;
        const int even = std::max(1, static_cast<int>(std::ceil((z1 - z0) / step)));
        for (int k = 1; k < even; ++k) inside.push_back(z0 + (z1 - z0) * float(k) / float(even));
        for (float c : cuts) {
            if (c > z0 + 1e-4f && c < z1 - 1e-4f) inside.push_back(c);
        }
        std::sort(inside.begin(), inside.end());
        float last = z0;
        for (float z : inside) {
            if (z - last < 0.004f || z1 - z < 0.004f) continue;  // too close to tell apart
            emit(z, sill.onSegment(i, z), top.onSegment(i, z));
            last = z;
        }
        emit(z1, ps[i + 1], pt[i + 1]);
    }
    return out;
}

// Width of the station's outline at height y (its widest point there), or -1 when the
// outline does not reach that height.
float widthAt(const Station& st, float y) {
    float best = -1;
    for (int i = 0; i + 1 < kHalf; ++i) {
        Vec2 a = st.outline[i], b = st.outline[i + 1];
        if ((y < std::min(a.y, b.y)) || (y > std::max(a.y, b.y))) continue;
        float u = std::abs(b.y - a.y) > 1e-6f ? (y - a.y) / (b.y - a.y) : 0.5f;
        best = std::max(best, a.x + (b.x - a.x) * u);
    }
    return best;
}

// The end face at (x, y): the z of the outermost section that covers that point.
float endAt(const std::vector<Station>& st, float x, float y, bool front) {
    const int n = static_cast<int>(st.size());
    for (int k = 0; k < n; ++k) {
        const Station& s = st[front ? n - 1 - k : k];
        if (widthAt(s, y) >= x) return s.z;
    }
    return front ? st.back().z : st.front().z;
}

// ---- 3. the grid -------------------------------------------------------------------

Vec2 ringPoint(const Station& st, int k) {
    if (k <= kTop) return st.outline[k];
    Vec2 p = st.outline[kRing - k];
    return {-p.x, p.y};
}

// A rectangle of the grid: stations i0..i1, ring points k0..k1 (k1 may pass kRing to
// wrap round the bottom, which no region does).
struct Region {
    int i0, i1, k0, k1;
    bool holds(int i, int k) const { return i >= i0 && i <= i1 && k >= k0 && k <= k1; }
    bool inside(int i, int k) const { return i > i0 && i < i1 && k > k0 && k < k1; }
};

struct Grid {
    std::vector<Station> stations;
    std::vector<Vec3> points;   // stations x kRing
    std::vector<Vec3> normals;  // of the untouched surface
    Vec3& at(int i, int k) { return points[static_cast<std::size_t>(i * kRing + k % kRing)]; }
    Vec3 p(int i, int k) const { return points[static_cast<std::size_t>(i * kRing + k % kRing)]; }
    Vec3 n(int i, int k) const { return normals[static_cast<std::size_t>(i * kRing + k % kRing)]; }
    int count() const { return static_cast<int>(stations.size()); }
};

// First and last station inside [from, to].
std::pair<int, int> stationSpan(const Grid& g, float from, float to) {
    int i0 = -1, i1 = -1;
    for (int i = 0; i < g.count(); ++i) {
        const float z = g.stations[i].z;
        if (z < from - 1e-3f || z > to + 1e-3f) continue;
        if (i0 < 0) i0 = i;
        i1 = i;
    }
    return {i0, i1};
}

// The quads of a grid rectangle as a mesh with its own vertices; `offset` moves each
// point along the surface normal, `flip` turns the faces inward.
void addSheet(Mesh& m, const Grid& g, const Region& r, float offset, bool flip,
              const std::function<bool(int, int)>& take = {}) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    const int cols = r.k1 - r.k0 + 1;
    for (int i = r.i0; i <= r.i1; ++i) {
        for (int k = r.k0; k <= r.k1; ++k) {
            m.vertices.push_back(g.p(i, k) + g.n(i, k) * offset);
            m.uvs.push_back({float(k) / float(kRing), g.stations[i].z});
        }
    }
    for (int i = r.i0; i < r.i1; ++i) {
        for (int k = r.k0; k < r.k1; ++k) {
            if (take && !take(i, k)) continue;
            std::uint32_t a = base + std::uint32_t((i - r.i0) * cols + (k - r.k0));
            std::uint32_t b = a + 1, d = a + std::uint32_t(cols), c = d + 1;
            if (flip) {
                m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
            } else {
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
            }
        }
    }
}

Grid gridOf(const CarShape& s) {
    Grid g;
    g.stations = stationsOf(s);
    g.points.reserve(g.stations.size() * kRing);
    for (const Station& st : g.stations) {
        for (int k = 0; k < kRing; ++k) {
            Vec2 p = ringPoint(st, k);
            g.points.push_back({p.x, p.y, st.z});
        }
    }
    // Normals of the whole untouched surface (the ring closes round the bottom).
    Mesh m;
    m.vertices = g.points;
    for (int i = 0; i + 1 < g.count(); ++i) {
        for (int k = 0; k < kRing; ++k) {
            auto a = std::uint32_t(i * kRing + k), b = std::uint32_t(i * kRing + (k + 1) % kRing);
            auto d = a + kRing, c = b + kRing;
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    }
    m.recalculateNormals();
    g.normals = m.normals;
    return g;
}

// Triangles filling a simple polygon (ear clipping), as indices into `poly`, facing
// the way its winding says.
std::vector<std::uint32_t> triangulate(const std::vector<Vec2>& poly) {
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> left;
    for (std::uint32_t i = 0; i < poly.size(); ++i) left.push_back(i);
    float area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float sign = area >= 0 ? 1.0f : -1.0f;
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    int guard = 0;
    while (left.size() > 3 && guard++ < 100000) {
        bool clipped = false;
        const std::size_t n = left.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t ia = left[(i + n - 1) % n], ib = left[i], ic = left[(i + 1) % n];
            const Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross(a, b, c) * sign <= 1e-9f) continue;  // reflex or flat: not an ear
            bool blocked = false;
            for (std::uint32_t j : left) {
                if (j == ia || j == ib || j == ic) continue;
                const Vec2 p = poly[j];
                if (cross(a, b, p) * sign > 0 && cross(b, c, p) * sign > 0 &&
                    cross(c, a, p) * sign > 0) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {  // only flat corners left: drop one and go on
            left.erase(left.begin());
        }
    }
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

// The flat face closing the loft at one end, facing out along the car.
void addCap(Mesh& m, const Station& st, bool front) {
    std::vector<Vec2> poly;
    for (int k = 0; k < kRing; ++k) {
        Vec2 p = ringPoint(st, k);
        if (!poly.empty() && glm::distance(poly.back(), p) < 1e-5f) continue;
        poly.push_back(p);
    }
    while (poly.size() > 1 && glm::distance(poly.front(), poly.back()) < 1e-5f) poly.pop_back();
    if (poly.size() < 3) return;
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (Vec2 p : poly) {
        m.vertices.push_back({p.x, p.y, st.z});
        m.uvs.push_back({p.x, p.y});
    }
    const std::vector<std::uint32_t> tris = triangulate(poly);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        std::uint32_t a = base + tris[t], b = base + tris[t + 1], c = base + tris[t + 2];
        const Vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if ((n.z > 0) != front) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
}

struct PanelRegion {
    std::string part;
    Region region;
};

// The grid rectangles of the lid and side panels (a side panel is one per flank).
std::vector<PanelRegion> panelRegions(const CarShape& s, const Grid& g) {
    std::vector<PanelRegion> out;
    for (const CarPanel& p : s.panels) {
        auto [i0, i1] = stationSpan(g, std::min(p.from, p.to), std::max(p.from, p.to));
        if (i0 < 0 || i1 <= i0) continue;
        if (p.kind == "lid") {
            out.push_back({p.name, {i0, i1, kShoulderEnd, kRing - kShoulderEnd}});
        } else if (p.kind == "side") {
            out.push_back({p.name + "R", {i0, i1, kEdgeEnd, kShoulderEnd}});
            out.push_back({p.name + "L", {i0, i1, kRing - kShoulderEnd, kRing - kEdgeEnd}});
        }
    }
    return out;
}

Mesh bodyMesh(const CarShape& s, const Grid& g) {
    Grid pressed = g;
    for (const PanelRegion& p : panelRegions(s, g)) {
        const Region& r = p.region;
        for (int i = r.i0; i <= r.i1; ++i) {
            for (int k = r.k0; k <= r.k1; ++k) {
                if (r.inside(i, k)) pressed.at(i, k) -= g.n(i, k) * kRecess;
            }
        }
    }
    Mesh m;
    m.vertices = pressed.points;
    for (int i = 0; i < g.count(); ++i) {
        for (int k = 0; k < kRing; ++k) m.uvs.push_back({float(k) / float(kRing), g.stations[i].z});
    }
    for (int i = 0; i + 1 < g.count(); ++i) {
        for (int k = 0; k < kRing; ++k) {
            auto a = std::uint32_t(i * kRing + k), b = std::uint32_t(i * kRing + (k + 1) % kRing);
            auto d = a + kRing, c = b + kRing;
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    }
    addCap(m, g.stations.front(), false);
    addCap(m, g.stations.back(), true);
    m.recalculateNormals();
    return m;
}

// ---- 4. parts ----------------------------------------------------------------------

// A panel as a thin shell: the outside just over the body, the inside a skin's depth
// below, and the walls round its edge.
Mesh panelMesh(const Grid& g, const Region& r) {
    Mesh m;
    addSheet(m, g, r, kPanelLift, false);
    addSheet(m, g, r, kPanelLift - kPanelThickness, true);
    auto wall = [&](Vec3 a, Vec3 b, Vec3 na, Vec3 nb) {
        const Vec3 a2 = a - na * kPanelThickness, b2 = b - nb * kPanelThickness;
        const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {a, b, b2, a2});
        m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // Edges walked with the panel on their left (seen from outside), so the walls face out.
    auto edge = [&](int i, int k, int i2, int k2) {
        const Vec3 na = g.n(i, k), nb = g.n(i2, k2);
        wall(g.p(i, k) + na * kPanelLift, g.p(i2, k2) + nb * kPanelLift, na, nb);
    };
    for (int k = r.k0; k < r.k1; ++k) edge(r.i0, k + 1, r.i0, k);
    for (int k = r.k0; k < r.k1; ++k) edge(r.i1, k, r.i1, k + 1);
    for (int i = r.i0; i < r.i1; ++i) edge(i, r.k0, i + 1, r.k0);
    for (int i = r.i0; i < r.i1; ++i) edge(i + 1, r.k1, i, r.k1);
    m.recalculateNormals();
    return m;
}

// A convex polygon (counter-clockwise in the (a, b) plane) extruded along the third
// axis from `from` to `to`. `axis` 2 extrudes along z with the polygon in (x, y); axis 1
// along y with the polygon in (x, z).
Mesh prism(const std::vector<Vec2>& poly, int axis, float from, float to) {
    auto place = [axis](Vec2 p, float h) {
        return axis == 2 ? Vec3(p.x, p.y, h) : Vec3(p.x, h, p.y);
    };
    Mesh m;
    const std::size_t n = poly.size();
    auto face = [&](std::vector<Vec3> pts, Vec3 outward) {
        const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
        for (const Vec3& p : pts) {
            m.vertices.push_back(p);
            m.uvs.push_back({p.x, axis == 2 ? p.y : p.z});
        }
        for (std::uint32_t i = 1; i + 1 < pts.size(); ++i) {
            std::uint32_t a = base, b = base + i, c = base + i + 1;
            const Vec3 nn = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
            if (glm::dot(nn, outward) < 0) std::swap(b, c);
            m.indices.insert(m.indices.end(), {a, b, c});
        }
    };
    const Vec3 along = axis == 2 ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    std::vector<Vec3> low, high;
    for (Vec2 p : poly) low.push_back(place(p, from)), high.push_back(place(p, to));
    face(low, -along);
    face(high, along);
    Vec2 centre(0);
    for (Vec2 p : poly) centre += p / float(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % n];
        const Vec2 mid = (a + b) * 0.5f - centre;
        face({place(a, from), place(b, from), place(b, to), place(a, to)}, place(mid, 0));
    }
    m.recalculateNormals();
    return m;
}

// A rectangle with its corners cut round, counter-clockwise, centred on `c`.
std::vector<Vec2> roundedRect(Vec2 c, float w, float h, float round) {
    round = std::min({round, w * 0.5f, h * 0.5f});
    if (round <= 0) {
        return {c + Vec2(w / 2, h / 2), c + Vec2(-w / 2, h / 2), c + Vec2(-w / 2, -h / 2),
                c + Vec2(w / 2, -h / 2)};
    }
    std::vector<Vec2> pts;
    const Vec2 corners[4] = {{w / 2 - round, h / 2 - round}, {-w / 2 + round, h / 2 - round},
                             {-w / 2 + round, -h / 2 + round}, {w / 2 - round, -h / 2 + round}};
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k <= 3; ++k) {
            float a = kPi / 2 * (float(q) + float(k) / 3.0f);
            pts.push_back(c + corners[q] + round * Vec2(std::cos(a), std::sin(a)));
        }
    }
    return pts;
}

Mesh boxMesh(Vec3 centre, Vec3 size) {
    return prism(roundedRect({centre.x, centre.y}, size.x, size.y, 0), 2, centre.z - size.z / 2,
                 centre.z + size.z / 2);
}

// The windows: glasshouse flanks between the frames, and the sloping parts of the top
// (windscreen, rear window), never over a panel.
Mesh glassMesh(const CarShape& s, const Grid& g, const std::vector<PanelRegion>& panels) {
    auto windowed = [&](int i) {
        const Station& st = g.stations[i];
        return !st.bed && st.top - std::min(s.belt, st.top) > kMinWindow;
    };
    auto inPillar = [&](int i) {
        const float z = (g.stations[i].z + g.stations[i + 1].z) * 0.5f;
        for (float p : s.pillars) {
            if (std::abs(z - p) < s.pillar * 0.5f) return true;
        }
        return false;
    };
    auto underPanel = [&](int i, int k) {
        for (const PanelRegion& p : panels) {
            if (p.region.holds(i, k) && p.region.holds(i + 1, k + 1)) return true;
        }
        return false;
    };
    auto flank = [&](int i, int k) {
        return windowed(i) && windowed(i + 1) && !inPillar(i) && !underPanel(i, k) &&
               g.stations[i + 1].z - g.stations[i].z > 1e-4f;
    };
    auto screen = [&](int i, int k) {
        const Station &a = g.stations[i], &b = g.stations[i + 1];
        const float dz = b.z - a.z;
        if (!windowed(i) || !windowed(i + 1) || dz <= 1e-4f || underPanel(i, k)) return false;
        return std::abs(b.top - a.top) / dz > kScreenSlope;
    };
    Mesh m;
    const int last = g.count() - 1;
    addSheet(m, g, {0, last, kShoulderEnd, kGlassEnd}, kGlassLift, false, flank);
    addSheet(m, g, {0, last, kRing - kGlassEnd, kRing - kShoulderEnd}, kGlassLift, false, flank);
    addSheet(m, g, {0, last, kRoofEdgeEnd, kRing - kRoofEdgeEnd}, kGlassLift, false, screen);
    // Drop the vertices no window uses.
    Mesh packed;
    std::vector<std::int64_t> remap(m.vertices.size(), -1);
    for (std::uint32_t idx : m.indices) {
        if (remap[idx] < 0) {
            remap[idx] = static_cast<std::int64_t>(packed.vertices.size());
            packed.vertices.push_back(m.vertices[idx]);
            packed.uvs.push_back(m.uvs[idx]);
        }
        packed.indices.push_back(static_cast<std::uint32_t>(remap[idx]));
    }
    packed.recalculateNormals();
    return packed;
}

// The wall closing an open bed at its rear.
Mesh tailgateMesh(const CarShape& s, const Grid& g) {
    const Station& st = g.stations.front();
    const float inner = std::max(0.0f, st.half - s.bedWall);
    const float top = std::min(s.belt, st.top), floor = std::min(s.bed.z, top - 0.02f);
    return boxMesh({0, (top + floor) * 0.5f, st.z + s.bedWall * 0.5f},
                   {inner * 2, top - floor, s.bedWall});
}

using Parts = std::map<std::string, CarPart, std::less<>>;

// Stores a part around its anchor: the centre of its bounds, rounded to the centimetre
// so the objects that show the parts sit at plain numbers.
void keep(Parts& parts, const std::string& name, Mesh mesh, bool atOrigin = false) {
    if (mesh.indices.empty()) return;
    Vec3 anchor(0);
    if (!atOrigin) {
        // Snapped first, so a part and its mirror image round the same way.
        const Vec3 centre = glm::round((mesh.boundsMin() + mesh.boundsMax()) * 500.0f) / 1000.0f;
        anchor = glm::round(centre * 100.0f) / 100.0f;
        for (Vec3& v : mesh.vertices) v -= anchor;
    }
    parts[name] = CarPart{std::make_shared<const Mesh>(std::move(mesh)), anchor};
}

void addEndPieces(const CarShape& s, const Grid& g, Parts& parts) {
    const Station &rear = g.stations.front(), &front = g.stations.back();
    // Bumpers: bars across each end at the bumper line, a little proud of the body.
    const float bh = s.bumpers.x, btop = s.bumpers.y, bmid = btop - bh * 0.5f;
    float frontFace = front.z, rearFace = rear.z;
    if (bh > 0) {
        for (bool isFront : {true, false}) {
            const float end = endAt(g.stations, 0, bmid, isFront);
            const float halfW = std::max(widthAt(isFront ? front : rear, bmid),
                                         (isFront ? front : rear).half) + 0.02f;
            const float depth = 0.16f;
            const float zc = isFront ? end + 0.05f - depth / 2 : end - 0.05f + depth / 2;
            std::vector<Vec2> plan = roundedRect({0, zc}, halfW * 2, depth, 0.07f);
            keep(parts, isFront ? "bumperF" : "bumperR", prism(plan, 1, btop - bh, btop));
            (isFront ? frontFace : rearFace) = isFront ? zc + depth / 2 : zc - depth / 2;
            // The number plate on the bumper's face.
            const float pz = isFront ? frontFace + kPlateDepth / 2 : rearFace - kPlateDepth / 2;
            keep(parts, isFront ? "plateF" : "plateR",
                 boxMesh({0, bmid, pz}, {kPlateWidth, std::min(kPlateHeight, bh * 0.8f), kPlateDepth}));
        }
    }
    auto lamps = [&](const CarLamp& l, bool isFront, const char* left, const char* right) {
        if (l.width <= 0 || l.height <= 0) return;
        for (int sign : {1, -1}) {
            const float x = l.x * float(sign);
            const float end = endAt(g.stations, std::abs(x) + l.width * 0.5f, l.y, isFront);
            const float zc = isFront ? end + kLampDepth * 0.5f - 0.02f : end - kLampDepth * 0.5f + 0.02f;
            Mesh lamp = prism(roundedRect({x, l.y}, l.width, l.height, l.height * 0.35f), 2,
                              zc - kLampDepth / 2, zc + kLampDepth / 2);
            keep(parts, sign > 0 ? right : left, std::move(lamp));
        }
    };
    lamps(s.headlights, true, "headlightL", "headlightR");
    lamps(s.taillights, false, "taillightL", "taillightR");
    if (s.grille.width > 0 && s.grille.height > 0) {
        const CarLamp& gr = s.grille;
        const float end = endAt(g.stations, gr.width * 0.5f, gr.y, true);
        keep(parts, "grille", boxMesh({0, gr.y, end + 0.005f}, {gr.width, gr.height, 0.05f}));
    }
    // Mirrors at the foot of the windscreen frame.
    for (int i = g.count() - 1; i >= 0; --i) {
        const Station& st = g.stations[i];
        if (st.bed || st.top - std::min(s.belt, st.top) < 0.1f) continue;
        for (int sign : {1, -1}) {
            const Vec3 c(float(sign) * (st.half + 0.07f), s.belt + 0.06f, st.z - 0.06f);
            keep(parts, sign > 0 ? "mirrorR" : "mirrorL", boxMesh(c, {0.14f, 0.1f, 0.06f}));
        }
        break;
    }
}

// ---- 5. check and cache ------------------------------------------------------------

std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::optional<std::string> checkCarShape(const CarShape& s) {
    if (s.side.size() < 2) return "a side profile of at least two [z, sill, top] points";
    for (std::size_t i = 0; i < s.side.size(); ++i) {
        const Vec3& p = s.side[i];
        if (!finite(p)) return "side: finite numbers";
        if (p.z < p.y) return "side: a top at or above the sill (point " + std::to_string(i) + ")";
        if (i > 0 && p.x < s.side[i - 1].x) {
            return "side: points in order of z, rear to front (point " + std::to_string(i) + ")";
        }
        if (i > 1 && p.x == s.side[i - 1].x && p.x == s.side[i - 2].x) {
            return "side: at most two points at one z (point " + std::to_string(i) + ")";
        }
    }
    if (s.side.back().x - s.side.front().x <= 0) return "side: a profile longer than zero";
    if (s.plan.size() < 2) return "a top view of at least two [z, halfWidth] points";
    for (std::size_t i = 0; i < s.plan.size(); ++i) {
        const Vec2& p = s.plan[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.y <= 0) {
            return "plan: half widths above zero (point " + std::to_string(i) + ")";
        }
        if (i > 0 && p.x <= s.plan[i - 1].x) {
            return "plan: points in rising order of z (point " + std::to_string(i) + ")";
        }
    }
    const float numbers[] = {s.belt, s.tumblehome, s.pillar, s.bedWall, s.step, s.bumpers.x,
                             s.bumpers.y};
    for (float v : numbers) {
        if (!std::isfinite(v)) return "finite numbers";
    }
    if (s.tumblehome < 0 || s.pillar < 0 || s.bedWall < 0 || s.bumpers.x < 0) {
        return "tumblehome, pillar, bedWall and the bumper height at zero or more";
    }
    const float length = s.side.back().x - s.side.front().x;
    if (!(s.step >= 0.02f) || length / s.step > 2000) {
        return "a step of at least 0.02 and at most 2000 sections (the length is " +
               number(length) + ")";
    }
    if (s.arches.size() > 8) return "at most 8 arches";
    for (const Vec3& a : s.arches) {
        if (!finite(a) || a.z <= 0 || a.z > length) return "arches with a radius above zero, within the length";
    }
    if (s.pillars.size() > 16) return "at most 16 pillars";
    for (float p : s.pillars) {
        if (!std::isfinite(p)) return "pillars: finite numbers";
    }
    if (!finite(s.bed) || s.bed.x > s.bed.y) return "bed: [from, to, floor] with from at or before to";
    if (s.panels.size() > 16) return "at most 16 panels";
    for (const CarPanel& p : s.panels) {
        if (p.name.empty()) return "panels with names";
        if (p.kind != "lid" && p.kind != "side" && p.kind != "tailgate") {
            return "panel kinds \"lid\", \"side\" or \"tailgate\", not \"" + p.kind + "\"";
        }
        if (!std::isfinite(p.from) || !std::isfinite(p.to)) return "panels: finite numbers";
    }
    for (const CarLamp* l : {&s.headlights, &s.taillights, &s.grille}) {
        if (!std::isfinite(l->x) || !std::isfinite(l->y) || !std::isfinite(l->width) ||
            !std::isfinite(l->height) || l->width < 0 || l->height < 0) {
            return "lamps and grille with finite sizes at zero or more";
        }
    }
    return std::nullopt;
}

std::shared_ptr<const std::map<std::string, CarPart, std::less<>>> buildCarParts(
    const CarShape& shape) {
    // Built once per distinct shape for the whole run: every load of a car, and every
    // copy of it, shares the same geometry.
    static std::mutex guard;
    static std::vector<std::pair<CarShape, std::shared_ptr<const Parts>>> cache;
    std::lock_guard lock(guard);
    for (const auto& [key, parts] : cache) {
        if (key == shape) return parts;
    }
    auto parts = std::make_shared<Parts>();
    if (!checkCarShape(shape)) {
        const Grid g = gridOf(shape);
        const std::vector<PanelRegion> regions = panelRegions(shape, g);
        keep(*parts, "body", bodyMesh(shape, g), true);
        keep(*parts, "glass", glassMesh(shape, g, regions));
        for (const PanelRegion& p : regions) keep(*parts, p.part, panelMesh(g, p.region));
        for (const CarPanel& p : shape.panels) {
            if (p.kind == "tailgate" && shape.bed.x < shape.bed.y) {
                keep(*parts, p.name, tailgateMesh(shape, g));
            }
        }
        addEndPieces(shape, g, *parts);
    }
    cache.emplace_back(shape, parts);
    return parts;
}

void FieldCodec<CarShape>::read(CarShape& v, const nlohmann::json& j, FieldContext& ctx) {
    v = CarShape{};
    static const RecordBuilder<CarShape> table = [] {
        RecordBuilder<CarShape> b;
        CarShape::reflect(b);
        return b;
    }();
    if (!j.is_object()) ctx.fail("a car shape {\"side\": [...], \"plan\": [...], ...}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(ctx, it.key());
        const RecordBuilder<CarShape>::Field* field = nullptr;
        for (const auto& candidate : table.fields()) {
            if (candidate.name == it.key()) field = &candidate;
        }
        if (!field) {
            std::string names;
            for (const auto& f : table.fields()) names += (names.empty() ? "" : ", ") + f.name;
            ctx.fail("one of the fields " + names);
        }
        field->read(v, it.value(), ctx);
    }
    if (auto problem = checkCarShape(v)) ctx.fail(*problem);
}

}  // namespace velmar
