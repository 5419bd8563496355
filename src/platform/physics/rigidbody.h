// Rigidbody: puts its object under physics. The body's colliders are those on its own
// object and on descendants that have no rigid body of their own.
//
// The transform and the body stay in sync both ways: after every physics step the
// body's pose is written to the transform; a transform moved by the game between steps
// moves the body there before the next step (a teleport, velocity kept).
//
// The centre of mass sits at the object's origin unless `centerOfMass` moves it (in the
// object's own axes, stretched by its scale): a car whose weight sits low rolls less
// than its box would. The body then turns about that point; the object's pose is still
// the object's.
//
// Linear drag has the usual game-engine meaning: every step the velocity is scaled by
// max(0, 1 - drag * dt), so drag 10 at 50 steps a second stops a body within a few
// steps and drag 0.05 barely touches it.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"

namespace velmar {

class PhysicsWorld;

enum class ForceMode {
    Force,           // for one physics step: dv = F * dt / m (the default)
    Impulse,         // dv = F / m
    VelocityChange,  // dv = F
    Acceleration,    // dv = F * dt
};

class Rigidbody : public Behaviour {  // registered as "Rigidbody"
public:
    Rigidbody();
    ~Rigidbody() override;
    static void reflect(TypeBuilder<Rigidbody>& t);  // mass, drag, angularDrag, useGravity,
                                                     // isKinematic, interpolate, centerOfMass

    float mass() const { return mass_; }
    void setMass(float mass);  // kg, > 0
    float drag() const { return drag_; }
    void setDrag(float drag);  // linear drag, >= 0
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);  // kinematic bodies follow their transform
    bool interpolate() const { return interpolate_; }
    void setInterpolate(bool on);  // draw between steps (renderPosition)
    // Asleep from the moment it enters the simulation at its place (a hurdle built at
    // rest, which then costs nothing until something touches or pushes it), instead of
    // settling awake for a second first. Scene field "sleepAtStart".
    bool sleepAtStart() const { return sleepAtStart_; }
    void setSleepAtStart(bool on) { sleepAtStart_ = on; }
    Vec3 centerOfMass() const { return centerOfMass_; }  // in the object's axes
    void setCenterOfMass(Vec3 local);  // the body is rebuilt about it before the next step

    Vec3 velocity() const;  // world units per second
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    Vec3 pointVelocity(Vec3 worldPoint) const;  // velocity of a point fixed to the body
    Vec3 worldCenterOfMass() const;
    // At rest and left out of the steps until something touches, pushes or drives it.
    bool isSleeping() const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);  // world axes, at the centre
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // The pose to draw this frame: between the last two steps' poses when interpolating,
    // otherwise the transform's own.
    Vec3 renderPosition() const;
    Quat renderRotation() const;

    struct Impl;  // the physics engine's side; defined inside the physics module only
    Impl* impl() const { return impl_.get(); }

protected:
    void onAttach() override;  // joins the world's physics
    void onEnable() override;
    void onDisable() override;

private:
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool interpolate_ = false;
    bool sleepAtStart_ = false;
    Vec3 centerOfMass_{0};
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmar
