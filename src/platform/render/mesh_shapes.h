// Procedural shapes: the descriptions scene files give for meshes, and the geometry
// built from them. All shapes are centred on the object's origin unless noted.
//   box       size (x, y, z)
//   plane     size.x by size.z, facing +Y, no thickness
//   cylinder  radius, height along Y, segments
//   wheel     radius, width along X (a cylinder lying on its side), segments
//   ramp      size; a wedge rising from y = 0 at -Z to y = size.y at +Z
//   sphere    radius, segments
#pragma once

#include <memory>
#include <string>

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

bool isKnownShape(const std::string& name);
// The geometry of a shape; the same description returns the same shared mesh.
std::shared_ptr<const Mesh> buildShape(const MeshShape& shape);

}  // namespace velmar
