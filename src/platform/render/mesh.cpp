// Mesh bounds and smooth normals.
#include "platform/render/mesh.h"

#include <glm/geometric.hpp>

namespace velmar {

// Starts from the first vertex, not zero, so the origin doesn't stretch the box: heights 2 and 5
// give a minimum of 2.
Vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return Vec3(0);
    Vec3 m = vertices.front();
    for (const Vec3& v : vertices) m = glm::min(m, v);
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return Vec3(0);
    Vec3 m = vertices.front();
    for (const Vec3& v : vertices) m = glm::max(m, v);
    return m;
}

// Triangles sharing a vertex add into one normal, which smooths the edge between them; separate
// vertices keep it sharp.
void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Area-weighted: the cross product's length is twice the triangle's area.
        Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        // Unused vertices and zero-area triangles leave a sum near zero, so they get straight up
        // instead of a division by zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

}  // namespace velmar
