// MeshFilter: the shared shape geometry, and the object's own copy once it is edited.
#include "platform/render/mesh_filter.h"

namespace velmar {

void MeshFilter::reflect(TypeBuilder<MeshFilter>& t) {
    t.field("mesh", &MeshFilter::shape_);
    t.field("source", &MeshFilter::source_);
    t.field("part", &MeshFilter::part_);
}

void MeshFilter::setSource(MeshSource* source, std::string part) {
    source_ = Handle<MeshSource>(source);
    part_ = std::move(part);
    shared_.reset();
    given_.reset();
    own_.reset();
    ++version_;
    ++baseVersion_;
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
    // Shape, source and part are plain fields that a scene load writes directly, so the
    // cache is checked against them rather than invalidated by a setter. A part, once
    // built, stays: a panel that has come off the car keeps its shape.
    if (!source_.id().empty()) {
        if (!shared_ || cachedSource_ != source_.id() || cachedPart_ != part_) {
            static const auto empty = std::make_shared<const Mesh>();
            const MeshSource* source = source_.get();
            std::shared_ptr<const Mesh> part = source ? source->partMesh(part_) : nullptr;
            shared_ = part ? part : empty;
            cachedSource_ = source_.id();
            cachedPart_ = part_;
        }
        return *shared_;
    }
    if (!shared_ || !cachedSource_.empty() || cachedShape_ != shape_) {
        shared_ = buildShape(shape_);
        cachedShape_ = shape_;
        cachedSource_ = {};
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
