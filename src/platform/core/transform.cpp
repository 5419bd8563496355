/*
 * Converts poses between a parent's space and the world. No world value is cached: queries rebuild
 * it from the local fields up the parent chain, so moving an ancestor shows at once below it and
 * cost grows with depth. World setters convert back and store only local values. Points go through
 * the full matrices, while rotations and directions use quaternions alone and ignore scale.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace velmar {

Mat4 Transform::localMatrix() const {
    // Scale applies first, then rotation, then translation: with scale 2 and position (5,0,0),
    // unrotated, local (1,0,0) lands at (7,0,0).
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    return m;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = localMatrix();
    for (GameObject* p = owner_.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
    return m;
}

// Needs non-zero scale on every axis up the chain, or the matrix has no inverse.
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
    GameObject* p = owner_.parent();
    if (!p) return localPosition_;
    // The local position is already in parent space, so this object's own rotation and scale stay
    // out.
    return Vec3(p->transform().localToWorldMatrix() * Vec4(localPosition_, 1.0f));
}

void Transform::setPosition(Vec3 world) {
    GameObject* p = owner_.parent();
    if (!p) {
        localPosition_ = world;
        return;
    }
    // Under an unrotated parent at (10,0,0) with scale 2, world (14,0,0) is stored as (2,0,0).
    localPosition_ = Vec3(p->transform().worldToLocalMatrix() * Vec4(world, 1.0f));
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) q = p->transform().localRotation_ * q;
    return glm::normalize(q);
}

void Transform::setRotation(Quat world) {
    GameObject* p = owner_.parent();
    Quat parentRotation = p ? p->transform().rotation() : Quat(1, 0, 0, 0);
    // World is parent times local, so the parent's inverse goes on the left.
    localRotation_ = glm::normalize(glm::inverse(parentRotation) * world);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) s *= p->transform().localScale_;
    return s;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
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
