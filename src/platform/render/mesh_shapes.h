// Procedural shapes: the descriptions scene files give for meshes, and the geometry
// built from them. All shapes are centred on the object's origin unless noted.
//   box       size (x, y, z)
//   plane     size.x by size.z, facing +Y, no thickness
//   cylinder  radius, height along Y, segments around
//   wheel     radius, width along X (a cylinder lying on its side), segments
//   ramp      size; a wedge rising from y = 0 at -Z to y = size.y at +Z (its base on y = 0)
//   sphere    radius, segments around (half as many from pole to pole)
//   capsule   radius, height (end to end, along Y; at least the diameter), segments
//   ring      a chain link or tyre-like torus in the XZ plane: radius to the middle of
//             the tube, width the tube's thickness, segments around
// Every shape except the plane is closed, with outward-facing triangles.
//
// Scene files are checked when read: the shape must be one of the names above, every
// size at zero or more, and segments 3 to 256 (the geometry grows with its square).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace velmar {

struct MeshShape {
    std::string shape = "box";
    Vec3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 1;
    float width = 0.3f;
    int segments = 16;
    static void reflect(RecordBuilder<MeshShape>& r);
    friend bool operator==(const MeshShape&, const MeshShape&) = default;
};

inline constexpr int kMinShapeSegments = 3;
inline constexpr int kMaxShapeSegments = 256;

bool isKnownShape(const std::string& name);
std::vector<std::string> knownShapes();  // sorted, for messages
// The geometry of a shape; the same description returns the same shared mesh.
std::shared_ptr<const Mesh> buildShape(const MeshShape& shape);

// Reads a shape description field by field like any record, then refuses an unknown
// shape name or a size no mesh can be built from, at the key that is wrong.
template <>
struct FieldCodec<MeshShape> {
    static void read(MeshShape& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const MeshShape& s, MeshShape& d, const Remap&) { d = s; }
};

}  // namespace velmar
