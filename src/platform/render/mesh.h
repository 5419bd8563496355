// Mesh: triangle geometry in an object's local space. Meshes are procedural: a scene
// describes a shape (mesh_shapes.h) and the geometry is built from that description,
// so no model files ship with the game.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace velmar {

struct Mesh {
    std::vector<Vec3> vertices;          // local space
    std::vector<Vec3> normals;           // one per vertex (may be empty until computed)
    std::vector<Vec2> uvs;               // one per vertex, or empty
    std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise = front

    std::size_t triangleCount() const { return indices.size() / 3; }
    Vec3 boundsMin() const;  // (0,0,0) for an empty mesh
    Vec3 boundsMax() const;
    void recalculateNormals();  // smooth normals from the triangles
};

}  // namespace velmar
