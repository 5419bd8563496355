// Meshes for the vehicle tests: a box whose faces are grids, so a dent has vertices to
// move, with each face's vertices split like the game's own flat-shaded boxes (the
// corners and edges are shared positions, which a dent must keep together).
#pragma once

#include <cstdint>

#include "platform/render/mesh.h"

namespace velmar::test {

inline void addGridFace(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, int cells) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    auto row = static_cast<std::uint32_t>(cells + 1);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            float a = static_cast<float>(i) / static_cast<float>(cells);
            float b = static_cast<float>(j) / static_cast<float>(cells);
            m.vertices.push_back(origin + u * a + v * b);
        }
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
            std::uint32_t p = base + j * row + i;
            m.indices.insert(m.indices.end(), {p, p + 1, p + row + 1, p, p + row + 1, p + row});
        }
    }
}

// A box of `size` centred on the origin, each face cells x cells quads, outward-facing.
inline Mesh gridBox(Vec3 size, int cells) {
    Vec3 h = size * 0.5f;
    Mesh m;
    addGridFace(m, {-h.x, -h.y, h.z}, {size.x, 0, 0}, {0, size.y, 0}, cells);   // +Z
    addGridFace(m, {h.x, -h.y, -h.z}, {-size.x, 0, 0}, {0, size.y, 0}, cells);  // -Z
    addGridFace(m, {h.x, -h.y, h.z}, {0, 0, -size.z}, {0, size.y, 0}, cells);   // +X
    addGridFace(m, {-h.x, -h.y, -h.z}, {0, 0, size.z}, {0, size.y, 0}, cells);  // -X
    addGridFace(m, {-h.x, h.y, h.z}, {size.x, 0, 0}, {0, 0, -size.z}, cells);   // +Y
    addGridFace(m, {-h.x, -h.y, -h.z}, {size.x, 0, 0}, {0, 0, size.z}, cells);  // -Y
    m.recalculateNormals();
    return m;
}

}  // namespace velmar::test
