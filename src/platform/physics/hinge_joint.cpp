// HingeJoint: a Bullet hinge between the object's body and its connected body (or the
// world). The hinge's frames are taken from the bodies' poses when it is built, so its
// angle reads 0 there and the limits count from that pose.
#include "platform/physics/hinge_joint.h"

#include <cmath>
#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

float radians(float degrees) {
    return degrees * SIMD_PI / 180.0f;
}

bool validStrength(float value, const char* what, const HingeJoint& joint) {
    if (!std::isnan(value) && value >= 0) return true;
    log::error(std::string("hinge joint on '") + joint.gameObject().path() + "': " + what +
               " must be 0 or more; kept the old value");
    return false;
}

}  // namespace

// ---- the Bullet side ----------------------------------------------------------------

HingeJoint::Impl::Impl(HingeJoint& o) : owner(o) {}

HingeJoint::Impl::~Impl() {
    if (world) world->removeJoint(*this);
}

void HingeJoint::Impl::destroyConstraint() {
    if (constraint && world) world->dynamics.removeConstraint(constraint.get());
    constraint.reset();
    if (bodyA) std::erase(bodyA->hinges, this);
    if (bodyB) std::erase(bodyB->hinges, this);
    bodyA = bodyB = nullptr;
}

void HingeJoint::Impl::build(Rigidbody::Impl& a, Rigidbody::Impl* b) {
    Vec3 axis = owner.axis_;
    float length = glm::length(axis);
    axis = length > 1e-6f && std::isfinite(length) ? axis / length : Vec3(1, 0, 0);
    // Bullet hinges turn about the frame's Z axis.
    btVector3 z = toBt(axis), x, y;
    btPlaneSpace1(z, x, y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btTransform frameA =
        a.fromObject(btTransform(basis, toBt(owner.anchor_ * owner.transform().lossyScale())));
    if (b) {
        btTransform frameB =
            b->body->getWorldTransform().inverse() * a.body->getWorldTransform() * frameA;
        constraint = std::make_unique<btHingeConstraint>(*a.body, *b->body, frameA, frameB, false);
    } else {
        constraint = std::make_unique<btHingeConstraint>(*a.body, frameA, false);
    }
    constraint->enableFeedback(true);
    bodyA = &a;
    bodyB = b;
    a.hinges.push_back(this);
    if (b) b->hinges.push_back(this);
    rebuild = false;
    applyLimits();
    // Hinged bodies do not collide with each other (a door with its frame).
    world->dynamics.addConstraint(constraint.get(), true);
}

void HingeJoint::Impl::applyLimits() {
    limitsDirty = false;
    if (!constraint) return;
    const JointLimits& l = owner.limits_;
    if (owner.useLimits_) {
        constraint->setLimit(radians(l.min), radians(l.max));
    } else {
        constraint->setLimit(1, -1);  // a lower limit above the upper one: free
    }
    // A body resting against the old limit may be asleep: it must feel the new one.
    constraint->getRigidBodyA().activate();
    constraint->getRigidBodyB().activate();
    // Bullet has one breaking threshold per joint, an impulse per step: the weaker of
    // the two strengths decides, times the step's length.
    strength = std::min(owner.breakForce_, owner.breakTorque_);
    setStepLength(stepLength);
}

void HingeJoint::Impl::setStepLength(float dt) {
    stepLength = dt;
    threshold = std::isfinite(strength) ? strength * dt : SIMD_INFINITY;
    if (constraint) constraint->setBreakingImpulseThreshold(threshold);
}

void HingeJoint::Impl::markBroken(float) {
    destroyConstraint();
    owner.broken_ = true;
}

// ---- the component ------------------------------------------------------------------

HingeJoint::HingeJoint() : impl_(std::make_unique<Impl>(*this)) {}

HingeJoint::~HingeJoint() = default;

void JointLimits::reflect(RecordBuilder<JointLimits>& r) {
    r.field("min", &JointLimits::min, {-180, 180});
    r.field("max", &JointLimits::max, {-180, 180});
    r.field("bounciness", &JointLimits::bounciness, {0, 1});
    r.field("bounceMinVelocity", &JointLimits::bounceMinVelocity, {0, 1e4});
    r.field("contactDistance", &JointLimits::contactDistance, {0, 1e4});
}

void HingeJoint::reflect(TypeBuilder<HingeJoint>& t) {
    t.needsVolume();
    t.field("axis", &HingeJoint::axis_, {-1, 1});
    t.field("anchor", &HingeJoint::anchor_, {-1e4, 1e4});
    t.field("connectedBody", &HingeJoint::connectedBody_);
    t.field("useLimits", &HingeJoint::useLimits_);
    t.field("limits", &HingeJoint::limits_);
    t.field("breakForce", &HingeJoint::breakForce_, {0, 1e12});
    t.field("breakTorque", &HingeJoint::breakTorque_, {0, 1e12});
}

void HingeJoint::onAttach() {
    impl_->world = &PhysicsWorld::of(world()).impl();
    impl_->world->addJoint(*impl_);
    // While a scene or a copy is being built its Rigidbody may come later in the list;
    // awake adds one then if there is still none, so a copy never ends up with two.
    if (!world().building() && !gameObject().getComponent<Rigidbody>()) {
        gameObject().addComponent<Rigidbody>();
    }
}

void HingeJoint::awake() {
    if (!gameObject().getComponent<Rigidbody>()) gameObject().addComponent<Rigidbody>();
}

void HingeJoint::onEnable() {
    impl_->rebuild = true;
}

// A disabled hinge lets go at once, not at the next step.
void HingeJoint::onDisable() {
    impl_->destroyConstraint();
}

void HingeJoint::setConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    impl_->rebuild = true;
}

void HingeJoint::setAxis(Vec3 axis) {
    float length = glm::length(axis);
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        log::error("hinge joint on '" + gameObject().path() +
                   "': the axis needs a direction; kept the old one");
        return;
    }
    axis_ = axis;
    impl_->rebuild = true;
}

void HingeJoint::setAnchor(Vec3 anchor) {
    anchor_ = anchor;
    impl_->rebuild = true;
}

void HingeJoint::setUseLimits(bool on) {
    useLimits_ = on;
    impl_->limitsDirty = true;
}

void HingeJoint::setLimits(JointLimits limits) {
    limits_ = limits;
    impl_->limitsDirty = true;
}

void HingeJoint::setBreakForce(float force) {
    if (!validStrength(force, "break force", *this)) return;
    breakForce_ = force;
    impl_->limitsDirty = true;
}

void HingeJoint::setBreakTorque(float torque) {
    if (!validStrength(torque, "break torque", *this)) return;
    breakTorque_ = torque;
    impl_->limitsDirty = true;
}

float HingeJoint::angle() const {
    if (!impl_->constraint) return 0;
    return impl_->constraint->getHingeAngle() * 180.0f / SIMD_PI;
}

}  // namespace velmar
