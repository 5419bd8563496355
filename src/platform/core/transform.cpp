#include "platform/core/transform.h"

#include "platform/core/game_object.h"

namespace velmar {

namespace {

// The affine product a * b of two matrices whose last rows are (0, 0, 0, 1).
Mat4 affineProduct(const Mat4& a, const Mat4& b) {
    glm::mat3 r(a);
    Mat4 m;
    for (int c = 0; c < 3; ++c) m[c] = Vec4(r * Vec3(b[c]), 0.0f);
    m[3] = Vec4(r * Vec3(b[3]) + Vec3(a[3]), 1.0f);
    return m;
}

}  // namespace

void Transform::setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    localChanged(false);
}

void Transform::setLocalRotation(Quat q) {
    q = glm::normalize(q);
    if (q == localRotation_) return;
    localRotation_ = q;
    localChanged(false);
}

void Transform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    localChanged(true);
}

void Transform::localChanged(bool scale) {
    ++localVersion_;
    markDirty(scale);
}

void Transform::markDirty(bool scale) {
    // A flag already set is set below too: the walk stops where nothing is left to mark.
    if (dirty_ && (!scale || scaleDirty_)) return;
    dirty_ = true;
    if (scale) scaleDirty_ = true;
    const ObjectList& children = owner_.children_;
    for (std::size_t i = 0; i < children.slotCount(); ++i) {
        if (GameObject* c = children.slot(i)) c->transform_.markDirty(scale);
    }
}

void Transform::refresh() const {
    Mat4 local = localMatrix();
    if (const GameObject* p = owner_.parent()) {
        const WorldPose& above = p->transform_.world();
        world_.matrix = affineProduct(above.matrix, local);
        world_.rotation = glm::normalize(above.rotation * localRotation_);
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
    }
    dirty_ = false;
    inverseDirty_ = true;
}

void Transform::refreshScale() const {
    const GameObject* p = owner_.parent();
    worldScale_ = p ? p->transform_.lossyScale() * localScale_ : localScale_;
    scaleDirty_ = false;
}

const Mat4& Transform::inverse() const {
    if (dirty_) refresh();
    if (inverseDirty_) {
        inverse_ = glm::inverse(world_.matrix);
        inverseDirty_ = false;
    }
    return inverse_;
}

Mat4 Transform::localMatrix() const {
    glm::mat3 r = glm::mat3_cast(localRotation_);
    return Mat4(Vec4(r[0] * localScale_.x, 0.0f), Vec4(r[1] * localScale_.y, 0.0f),
                Vec4(r[2] * localScale_.z, 0.0f), Vec4(localPosition_, 1.0f));
}

void Transform::setPosition(Vec3 world) {
    const GameObject* p = owner_.parent();
    setLocalPosition(p ? Vec3(p->transform_.inverse() * Vec4(world, 1.0f)) : world);
}

void Transform::setRotation(Quat world) {
    const GameObject* p = owner_.parent();
    setLocalRotation(p ? glm::inverse(p->transform_.rotation()) * world : world);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(inverse() * Vec4(world, 1.0f));
}

Vec3 Transform::inverseTransformDirection(Vec3 world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::translate(Vec3 delta, Space space) {
    // Only rotated, not scaled, so the distance moved stays in world units.
    if (space == Space::Self) delta = rotation() * delta;
    setPosition(position() + delta);
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat q = quatFromEuler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left.
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * quatAngleAxis(degrees, axis));
    } else {
        setRotation(quatAngleAxis(degrees, axis) * rotation());
    }
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = quatAngleAxis(degrees, axis);
    // Swings the offset from the pivot: (3,0,0) turned 180 degrees about Y around (1,0,0) ends at
    // (-1,0,0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    float len = glm::length(dir);
    // A target at the object's own position gives no direction, so the rotation stays.
    if (len < 1e-6f) return;
    dir /= len;
    Vec3 up = worldUp;
    if (std::abs(glm::dot(glm::normalize(up), dir)) > 0.9999f) up = kForward;  // looking straight up/down
    // Columns: right (X), up (Y), forward (Z) in world space.
    Vec3 right = glm::normalize(glm::cross(up, dir));
    // Already unit length, since both inputs are perpendicular unit vectors.
    Vec3 trueUp = glm::cross(dir, right);
    glm::mat3 basis(right, trueUp, dir);
    setRotation(glm::quat_cast(basis));
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Transform* Transform::root() const { return &owner_.root()->transform(); }

std::size_t Transform::childCount() const { return owner_.childCount(); }

Transform* Transform::child(std::size_t index) const {
    GameObject* c = owner_.child(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    GameObject* o = owner_.find(path);
    return o ? &o->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    // The parent link lives only in the GameObject, so no field here changes.
    owner_.setParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

bool Transform::isChildOf(const Transform& ancestor) const {
    return owner_.isDescendantOf(ancestor.gameObject());
}

}  // namespace velmar
