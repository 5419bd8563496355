// HingeJoint: holds its object's rigid body to a connected body (or to the world when
// none), turning about `axis` given in the object's local space through `anchor`.
// Adding a hinge gives its object a rigid body when it has none.
//
// Break force and torque: when the joint has to push harder than `breakForce` (or turn
// harder than `breakTorque`) within one physics step, it breaks, is removed, and the
// object's behaviours get onJointBreak with the force. Infinity never breaks.
//   "HingeJoint": {"axis": [0,1,0], "anchor": [0,0,0], "connectedBody": {"ref": "Car"},
//                  "useLimits": true, "limits": {"min": -60, "max": 0},
//                  "breakForce": 1000000, "breakTorque": 1000000}
#pragma once

#include <limits>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace velmar {

class Rigidbody;

struct JointLimits {
    float min = 0;         // degrees
    float max = 0;         // degrees
    float bounciness = 0;  // kept as set; the limit's restitution
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0;
    static void reflect(RecordBuilder<JointLimits>& r);
};

class HingeJoint : public Behaviour {  // registered as "HingeJoint"
public:
    HingeJoint();
    ~HingeJoint() override;
    static void reflect(TypeBuilder<HingeJoint>& t);

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody* body);
    Vec3 axis() const { return axis_; }
    void setAxis(Vec3 axis);
    Vec3 anchor() const { return anchor_; }
    void setAnchor(Vec3 anchor);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool on);
    JointLimits limits() const { return limits_; }
    void setLimits(JointLimits limits);
    float breakForce() const { return breakForce_; }
    void setBreakForce(float force);
    float breakTorque() const { return breakTorque_; }
    void setBreakTorque(float torque);

    float angle() const;  // degrees from the pose at creation, about the axis
    bool broken() const { return broken_; }

    struct Impl;  // the physics engine's side; defined inside the physics module only
    Impl* impl() const { return impl_.get(); }

protected:
    void onAttach() override;
    void awake() override;  // a hinge built by a scene or a copy gets its body here
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    Handle<Rigidbody> connectedBody_;
    Vec3 axis_{1, 0, 0};
    Vec3 anchor_{0, 0, 0};
    bool useLimits_ = false;
    JointLimits limits_;
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
    bool broken_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmar
