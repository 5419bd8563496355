// Transform: where an object sits. Local position, rotation and scale relative to the
// parent; world queries compose them up the hierarchy. Every GameObject owns exactly one.
//
// The world pose is cached. A transform is either clean (its world matrix and rotation
// are those of its local pose and its parent's world pose) or dirty (they are worked out
// again when next read). Invariant: every descendant of a dirty transform is dirty too.
// So a change of a local pose, or of the parent, marks the subtree below and stops at
// the first transform that is dirty already; a read walks up only as far as the first
// clean ancestor. Reading the pose of an object whose ancestors did not move is a
// lookup, however deep it sits. The world scale has a flag of its own under the same
// rule, set only by changes of scale and of parent: a body that physics moves every
// step leaves the scale of everything below it clean.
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
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }  // degrees
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World pose.
    Vec3 position() const { return Vec3(world().matrix[3]); }
    void setPosition(Vec3 p);
    Quat rotation() const { return world().rotation; }
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }  // degrees
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 lossyScale() const {  // product of the scales up the hierarchy (ignores shear)
        if (scaleDirty_) refreshScale();
        return worldScale_;
    }
    void setPositionAndRotation(Vec3 p, Quat q);

    Mat4 localMatrix() const;                                   // parent space <- local
    Mat4 localToWorldMatrix() const { return world().matrix; }  // world <- local
    Mat4 worldToLocalMatrix() const { return inverse(); }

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

    // Grows with every change of the local pose, so a subsystem that keeps something
    // worked out from poses relative to an ancestor (a collider's place in its body) can
    // tell whether to work it out again without comparing matrices.
    unsigned localVersion() const { return localVersion_; }

private:
    friend class GameObject;
    friend class World;

    struct WorldPose {
        Mat4 matrix{1.0f};  // world <- local
        Quat rotation{1, 0, 0, 0};
    };

    const WorldPose& world() const {
        if (dirty_) refresh();
        return world_;
    }
    const Mat4& inverse() const;  // local <- world
    void refresh() const;       // the world pose from the parent's (cleaning the parent first)
    void refreshScale() const;  // likewise the world scale
    void localChanged(bool scale);                // the local pose changed: this subtree moves
    void parentChanged() { markDirty(true); }     // the object moved to another parent
    void markDirty(bool scale);                   // this transform and every descendant

    GameObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    unsigned localVersion_ = 0;
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable bool scaleDirty_ = true;
    mutable WorldPose world_;
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Mat4 inverse_{1.0f};  // local <- world, made on demand
};

}  // namespace velmar
