// MeshFilter: the shared shape geometry, and the object's own copy once it is edited.
#include "platform/render/mesh_filter.h"

namespace velmar {

void MeshFilter::reflect(TypeBuilder<MeshFilter>& t) {
    t.field("mesh", &MeshFilter::shape_);
}

void MeshFilter::setShape(const MeshShape& shape) {
    shape_ = shape;
    shared_.reset();
    given_.reset();
    own_.reset();
    ++version_;
    ++baseVersion_;
}

const Mesh& MeshFilter::mesh() const {
    return own_ ? *own_ : baseMesh();
}

const Mesh& MeshFilter::baseMesh() const {
    if (given_) return *given_;
    // The shape is a plain field that a scene load writes directly, so the cache is
    // checked against it rather than invalidated by a setter.
    if (!shared_ || cachedShape_ != shape_) {
        shared_ = buildShape(shape_);
        cachedShape_ = shape_;
    }
    return *shared_;
}

Mesh& MeshFilter::editableMesh() {
    if (!own_) own_ = std::make_unique<Mesh>(baseMesh());
    return *own_;
}

void MeshFilter::setMesh(Mesh mesh) {
    given_ = std::make_shared<const Mesh>(std::move(mesh));
    own_.reset();
    ++version_;
    ++baseVersion_;
}

}  // namespace velmar
