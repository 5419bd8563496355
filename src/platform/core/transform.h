// Transform: where an object sits. Local position, rotation and scale relative to the
// parent; world queries walk up the hierarchy. Every GameObject owns exactly one.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/math.h"

namespace velmar {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Local pose (relative to the parent).
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }  // degrees
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World pose.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }  // degrees
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 lossyScale() const;  // product of the scales up the hierarchy (ignores shear)
    void setPositionAndRotation(Vec3 p, Quat q);

    Mat4 localMatrix() const;         // parent space <- local space
    Mat4 localToWorldMatrix() const;  // world <- local
    Mat4 worldToLocalMatrix() const;

    Vec3 forward() const { return rotation() * kForward; }  // world direction of local +Z
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const;

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);       // Z, X, then Y
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);  // about an axis
    void rotateAround(Vec3 point, Vec3 axis, float degrees);         // world point and axis
    void lookAt(Vec3 target, Vec3 worldUp = kUp);                    // +Z towards target

    // Hierarchy (delegates to the GameObject, which owns the children).
    Transform* parent() const;
    Transform* root() const;
    std::size_t childCount() const;
    Transform* child(std::size_t index) const;  // null when out of range
    Transform* find(std::string_view path) const;  // "a/b/c" below this transform
    void setParent(Transform* parent, bool worldPositionStays = true);
    bool isChildOf(const Transform& ancestor) const;  // true for itself too

private:
    GameObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace velmar
