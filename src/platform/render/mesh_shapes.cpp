#include "platform/render/mesh_shapes.h"

#include <functional>
#include <map>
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

// Adds one flat quad (a, b, c, d counter-clockwise seen from the front) with its own
// vertices, so each face keeps a sharp normal.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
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

using Builder = std::function<Mesh(const MeshShape&)>;

const std::map<std::string, Builder>& builders() {
    static const std::map<std::string, Builder> table = {
        {"box", makeBox},
        {"plane", makePlane},
    };
    return table;
}

}  // namespace

bool isKnownShape(const std::string& name) { return builders().count(name) > 0; }

std::shared_ptr<const Mesh> buildShape(const MeshShape& shape) {
    // Built once per distinct description for the whole run: scenes repeat a handful of
    // shapes many times. An unknown shape gives an empty mesh (the scene reader refuses
    // unknown shapes before it gets here).
    static std::map<std::tuple<std::string, float, float, float, float, float, float, int>,
                    std::shared_ptr<const Mesh>>
        cache;
    auto key = std::make_tuple(shape.shape, shape.size.x, shape.size.y, shape.size.z, shape.radius,
                               shape.height, shape.width, shape.segments);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto found = builders().find(shape.shape);
    auto mesh = std::make_shared<const Mesh>(found != builders().end() ? found->second(shape) : Mesh{});
    cache.emplace(key, mesh);
    return mesh;
}

}  // namespace velmar
