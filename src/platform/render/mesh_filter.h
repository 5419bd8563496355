// MeshFilter: the mesh an object shows (and that a convex mesh collider is built from).
//
// Scene files describe the shape:
//   "MeshFilter": {"mesh": {"shape": "box", "size": [2, 1, 4]}}
// or name a part of a mesh source (mesh_source.h) instead, such as a car's bonnet:
//   "MeshFilter": {"source": {"ref": "."}, "part": "bonnet"}
// The geometry for a description is built once and shared by every object that uses
// it. An object that changes its geometry (a car body that dents) takes its own copy
// first through editableMesh(); the renderer draws whatever mesh() returns and reloads
// it when version() moves. The geometry before such edits stays available as
// baseMesh(): a collider is built from it, so a dent never reshapes what collides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/mesh_source.h"

namespace velmar {

class MeshFilter : public Component {  // registered as "MeshFilter"
public:
    static void reflect(TypeBuilder<MeshFilter>& t);

    const MeshShape& shape() const { return shape_; }
    void setShape(const MeshShape& shape);  // drops any edited copy

    // The source's part, when a source is set; empty when it has no such part.
    MeshSource* source() const { return source_.get(); }
    const std::string& part() const { return part_; }
    void setSource(MeshSource* source, std::string part);  // drops any edited copy

    const Mesh& mesh() const;  // the shared geometry of the shape or part, or this object's copy
    Mesh& editableMesh();      // this object's own copy; call touch() after changing it
    void setMesh(Mesh mesh);   // replace the geometry outright (a new base, no edits)
    void touch() { ++version_; }
    bool ownsMesh() const { return own_ != nullptr; }
    std::uint64_t version() const { return version_; }  // grows with every change

    const Mesh& baseMesh() const;  // the shape's, part's or setMesh's geometry, without edits
    std::uint64_t baseVersion() const { return baseVersion_; }  // grows when that changes

private:
    MeshShape shape_;
    Handle<MeshSource> source_;
    std::string part_;
    mutable std::shared_ptr<const Mesh> shared_;
    mutable MeshShape cachedShape_;  // the shape shared_ was built from
    mutable ObjectId cachedSource_;  // or the source and part it came from
    mutable std::string cachedPart_;
    std::shared_ptr<const Mesh> given_;  // from setMesh, in place of the shape's
    std::unique_ptr<Mesh> own_;
    std::uint64_t version_ = 1;
    std::uint64_t baseVersion_ = 1;
};

}  // namespace velmar
