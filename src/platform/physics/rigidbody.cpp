// Rigidbody: the component side of a body. The Bullet body lives in the Impl from
// construction on, so a velocity or a push given before the first step is kept; the
// world puts it into the simulation at its next step.
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

// The shape of a body without colliders: it still simulates, it just touches nothing.
btCollisionShape* emptyShape() {
    // One shape serves every body without colliders. Bullet keeps only the raw pointer, so the
    // shape must outlive the bodies; being function-static, it is never freed along with one of
    // them.
    static btEmptyShape shape;
    return &shape;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A kinematic pose that changed by more than this since the last step was placed
// there by the game (a reset, a level set-up), not moved: it goes at once, pushing
// nothing, rather than sweeping through everything on the way at a made-up speed.
constexpr float kKinematicJump = 2.0f;    // metres
constexpr float kKinematicTurn = 1.571f;  // radians (a quarter turn)

// `positive` picks the bound: above 0 for mass, which linearChange divides by, and 0 or more for
// drag. NaN and infinity fail either way.
bool validAmount(float value, const char* what, const Rigidbody& rb, bool positive) {
    bool ok = std::isfinite(value) && (positive ? value > 0 : value >= 0);
    if (!ok) {
        log::error(std::string("rigid body on '") + rb.gameObject().path() + "': " + what +
                   " must be " + (positive ? "above 0" : "0 or more") + "; kept the old value");
    }
    return ok;
}

// The velocity change a push of `mode` asks for, given the body's mass.
Vec3 linearChange(Vec3 f, ForceMode mode, float mass) {
    // With a step of 0.02 s and a mass of 2, a Force of 50 gives 50 * 0.02 / 2 = 0.5 units/s,
    // while an Impulse of 50 gives 25. The last two modes ignore mass.
    switch (mode) {
        case ForceMode::Force:
            return f * (kStep / mass);
        case ForceMode::Impulse:
            return f / mass;
        case ForceMode::VelocityChange:
            return f;
        case ForceMode::Acceleration:
            return f * kStep;
    }
    return Vec3(0);
}

}  // namespace

// ---- the Bullet side ----------------------------------------------------------------

Rigidbody::Impl::Impl(Rigidbody& o) : owner(o) {
    // Mass 1 and inertia 0.1 are placeholders until applyProps runs. There is no motion state, so
    // poses are set and read on the body itself.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, emptyShape(),
                                                  btVector3(0.1f, 0.1f, 0.1f));
    body = std::make_unique<btRigidBody>(info);
    // Gravity is ours to give per body (useGravity), never the world's default.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The pair filter and the rays get from a Bullet object back to its SimObject through this
    // pointer, so `sim` must not move while the body exists.
    body->setUserPointer(&sim);
    sim.body = this;
    sim.owner = packId(o.id());
    sim.dynamic = true;
}

// If the PhysicsWorld went first, its destructor has already nulled `world`. Otherwise removeBody
// detaches colliders, joints and vehicles while the Bullet body still exists.
Rigidbody::Impl::~Impl() {
    if (world) world->removeBody(*this);
}

// reflect() exposes mass_ directly, past the check in setMass, so zero, negative or non-finite
// values are caught here and count as 1.
float Rigidbody::Impl::safeMass() const {
    float m = owner.mass_;
    return std::isfinite(m) && m > 0 ? m : 1.0f;
}

void Rigidbody::Impl::applyProps() {
    bool kin = kinematic();
    int flags = body->getCollisionFlags();
    btVector3 inertia(0, 0, 0);
    if (kin) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0, inertia);
    } else {
        body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float m = safeMass();
        btCollisionShape* shape = body->getCollisionShape();
        if (parts.empty() || !shape) {
            // No collider yet (a hinged panel whose collider comes later): a small
            // ball-like inertia so it still turns sensibly.
            inertia = btVector3(0.1f, 0.1f, 0.1f) * m;
        } else {
            shape->calculateLocalInertia(m, inertia);
        }
        body->setMassProps(m, inertia);
    }
    body->updateInertiaTensor();
    applyContinuous();
    bool gravityOn = owner.useGravity_ && !kin;
    body->setGravity(gravityOn && world ? toBt(world->gravity) : btVector3(0, 0, 0));
    sim.dynamic = !kin;
    if (kin != wasKinematic) {
        readd = true;  // the pair filter treats kinematic bodies differently
        wasKinematic = kin;
    }
    setActivation();
    propsDirty = false;
}

// Continuous collision for every moving body: once it travels more than half its own
// thickness in one substep, Bullet sweeps a sphere that fits inside it along the way
// and stops it at the first thing in its path instead of letting it pass through.
// Such a body of one convex collider is `swept`: it needs no substeps of the world for
// its speed. Bodies of several colliders, whose sphere may miss what sticks out of
// them, rely on substeps (PhysicsWorld::Impl::substepCount).
void Rigidbody::Impl::applyContinuous() {
    btCollisionShape* shape = body->getCollisionShape();
    reach = 0;
    swept = false;
    if (parts.empty() || !shape) {
        body->setCcdMotionThreshold(0);
        return;
    }
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    reach = std::max(lo.length(), hi.length());
    btVector3 half = (hi - lo) * 0.5f;
    float thinnest = std::max(0.005f, std::min({half.x(), half.y(), half.z()}));
    if (kinematic()) {
        body->setCcdMotionThreshold(0);
    } else {
        body->setCcdMotionThreshold(thinnest);
        body->setCcdSweptSphereRadius(thinnest * 0.8f);
    }
    swept = !kinematic() && !compound && shape->isConvex();
}

float Rigidbody::Impl::travel() const {
    if (!inWorld) return 0;
    if (kinematic()) {
        if (!kinMoving) return 0;
        float turn = kinFrom.getRotation().angleShortestPath(kinTo.getRotation());
        return (kinTo.getOrigin() - kinFrom.getOrigin()).length() + turn * reach;
    }
    if (!body->isActive()) return 0;
    return (body->getLinearVelocity().length() + body->getAngularVelocity().length() * reach) *
           kStep;
}

btTransform Rigidbody::Impl::bodyPose(Vec3 position, Quat rotation) const {
    btTransform t = toBt(position, rotation);
    if (!com.isZero()) t.setOrigin(t(com));
    return t;
}

btTransform Rigidbody::Impl::objectPose() const {
    btTransform t = body->getWorldTransform();
    if (!com.isZero()) t.setOrigin(t(-com));
    return t;
}

btTransform Rigidbody::Impl::fromObject(const btTransform& inObject) const {
    if (com.isZero()) return inObject;
    btTransform t = inObject;
    t.setOrigin(t.getOrigin() - com);
    return t;
}

void Rigidbody::Impl::moveKinematic(Vec3 position, Quat rotation, double poseClock) {
    btTransform from = body->getWorldTransform();
    btTransform to = bodyPose(position, rotation);
    // The time the game took to move it: the frames between the two poses, or a step
    // when it was moved within one frame (from a fixed step, or with no frame clock).
    double took = poseClock - kinPoseClock;
    if (!(took > 1e-6)) took = kStep;
    kinPoseClock = poseClock;
    seenPosition = position;
    seenRotation = rotation;
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, static_cast<btScalar>(took), linear, angular);
    float jump = (to.getOrigin() - from.getOrigin()).length();
    float turn = from.getRotation().angleShortestPath(to.getRotation());
    if (jump > kKinematicJump || turn > kKinematicTurn) {
        body->setWorldTransform(to);
        body->setInterpolationWorldTransform(to);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        kinMoving = false;
        return;
    }
    kinFrom = from;
    kinTo = to;
    kinLinear = linear;
    kinAngular = angular;
    kinMoving = true;
}

// Where the body is during a substep: on its way, so it meets what is in its path at
// the speed it moves with rather than appearing inside it at the end of the step.
void Rigidbody::Impl::placeKinematic(float fraction) {
    if (!kinMoving) return;
    btTransform at;
    at.setOrigin(kinFrom.getOrigin().lerp(kinTo.getOrigin(), fraction));
    at.setRotation(kinFrom.getRotation().slerp(kinTo.getRotation(), fraction));
    body->setWorldTransform(at);
    body->setInterpolationWorldTransform(at);
}

void Rigidbody::Impl::finishKinematic() {
    if (!kinMoving) return;
    body->setWorldTransform(kinTo);
    body->setInterpolationWorldTransform(kinTo);
    body->setLinearVelocity(kinLinear);
    body->setAngularVelocity(kinAngular);
    kinMoving = false;
}

// keepAwake is a count, raised by each vehicle on this chassis. Bullet's ordinary state setter
// won't leave DISABLE_DEACTIVATION, hence the forced change back once nothing needs it.
void Rigidbody::Impl::setActivation() {
    if (kinematic() || keepAwake > 0) {
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else if (body->getActivationState() == DISABLE_DEACTIVATION) {
        body->forceActivationState(ACTIVE_TAG);
    }
    body->activate(true);
}

void Rigidbody::Impl::teleport(Vec3 position, Quat rotation) {
    btTransform t = bodyPose(position, rotation);
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    if (inWorld && world) world->dynamics.updateSingleAabb(body.get());
    body->activate(true);
    seenPosition = position;
    seenRotation = rotation;
    prevPosition = currPosition = position;
    prevRotation = currRotation = rotation;
}

// Does nothing when repeated, so unbuild, removeBody and the world's destructor can each call it.
// It needs `world`, so call it before that is nulled.
void Rigidbody::Impl::removeFromWorld() {
    if (!inWorld || !world) return;
    world->dynamics.removeRigidBody(body.get());
    inWorld = false;
}

// The order matters: the body leaves the simulation and switches to the empty shape before the
// compound is released, or it would point at a freed shape.
void Rigidbody::Impl::unbuild() {
    removeFromWorld();
    body->setCollisionShape(emptyShape());
    compound.reset();
    parts.clear();
    shapeDirty = true;
}

// ---- the component ------------------------------------------------------------------

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>(*this)) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.needsVolume();
    t.field("mass", &Rigidbody::mass_, {0.001, 1e6});
    t.field("drag", &Rigidbody::drag_, {0, 50});
    t.field("angularDrag", &Rigidbody::angularDrag_, {0, 50});
    t.field("useGravity", &Rigidbody::useGravity_);
    t.field("isKinematic", &Rigidbody::isKinematic_);
    t.field("interpolate", &Rigidbody::interpolate_);
    t.field("sleepAtStart", &Rigidbody::sleepAtStart_);
    t.field("centerOfMass", &Rigidbody::centerOfMass_, {-1e4, 1e4});
}

void Rigidbody::onAttach() {
    impl_->world = &PhysicsWorld::of(world()).impl();
    impl_->world->addBody(*impl_);
}

// Only marks the change; the body enters or leaves the simulation at the next step's sync, not in
// the middle of a step.
void Rigidbody::onEnable() {
    if (impl_->world) impl_->world->membershipDirty = true;
}

void Rigidbody::onDisable() {
    if (impl_->world) impl_->world->membershipDirty = true;
}

void Rigidbody::setMass(float mass) {
    if (!validAmount(mass, "mass", *this, true)) return;
    mass_ = mass;
    impl_->propsDirty = true;
}

void Rigidbody::setCenterOfMass(Vec3 local) {
    if (!finite(local))
        return log::error("rigid body on '" + gameObject().path() +
                          "': centre of mass is not finite");
    centerOfMass_ = local;
    impl_->shapeDirty = true;
}

// Needs no propsDirty, since applyProps does not pass drag to Bullet.
void Rigidbody::setDrag(float drag) {
    if (validAmount(drag, "drag", *this, false)) drag_ = drag;
}

void Rigidbody::setAngularDrag(float drag) {
    if (validAmount(drag, "angular drag", *this, false)) angularDrag_ = drag;
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    impl_->propsDirty = true;
}

void Rigidbody::setKinematic(bool on) {
    isKinematic_ = on;
    impl_->propsDirty = true;
}

// Both poses restart at the current transform, so blending doesn't begin from a stale pose.
void Rigidbody::setInterpolate(bool on) {
    interpolate_ = on;
    Impl& i = *impl_;
    i.prevPosition = i.currPosition = transform().position();
    i.prevRotation = i.currRotation = transform().rotation();
}

Vec3 Rigidbody::velocity() const {
    return fromBt(impl_->body->getLinearVelocity());
}

// Acts on the Bullet body at once, unlike addForce. A sleeping body has to be woken or it would
// not move.
void Rigidbody::setVelocity(Vec3 v) {
    if (!finite(v))
        return log::error("rigid body on '" + gameObject().path() + "': velocity is not finite");
    impl_->body->setLinearVelocity(toBt(v));
    impl_->body->activate(true);
}

bool Rigidbody::isSleeping() const {
    return impl_->inWorld && !impl_->body->isActive();
}

Vec3 Rigidbody::angularVelocity() const {
    return fromBt(impl_->body->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!finite(w))
        return log::error("rigid body on '" + gameObject().path() +
                          "': angular velocity is not finite");
    impl_->body->setAngularVelocity(toBt(w));
    impl_->body->activate(true);
}

// Linear velocity plus spin times arm: a body at rest turning at (0, 2, 0) gives (0, 0, -6) at a
// point 3 units along +X.
Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return transform().position() + transform().rotation() * fromBt(impl_->com);
}

// Pushes add up in pendingDv until a step takes them. The mass is divided out now, so a later
// setMass does not rescale them.
void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (!finite(force))
        return log::error("rigid body on '" + gameObject().path() + "': force is not finite");
    impl_->pendingDv += linearChange(force, mode, impl_->safeMass());
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    // Both are checked before either half is applied, so a bad point can't leave the push without
    // its torque.
    if (!finite(force) || !finite(worldPoint)) {
        return log::error("rigid body on '" + gameObject().path() + "': force is not finite");
    }
    addForce(force, mode);
    // The arm crossed with the force: (10, 0, 0) applied 2 units along +Z gives a torque of (0,
    // 20, 0).
    addTorque(glm::cross(worldPoint - worldCenterOfMass(), force), mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!finite(torque))
        return log::error("rigid body on '" + gameObject().path() + "': torque is not finite");
    Impl& i = *impl_;
    // Two sums are kept: pendingAngImpulse still depends on the body's inertia, while pendingDw is
    // already a change of angular velocity.
    switch (mode) {
        case ForceMode::Force:
            i.pendingAngImpulse += torque * kStep;
            break;
        case ForceMode::Impulse:
            i.pendingAngImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            i.pendingDw += torque;
            break;
        case ForceMode::Acceleration:
            i.pendingDw += torque * kStep;
            break;
    }
}

namespace {
bool drawsBetweenSteps(const Rigidbody& rb) {
    const Rigidbody::Impl& i = *rb.impl();
    return rb.interpolate() && i.inWorld && !rb.isKinematic();
}
// The clamp keeps drawing between the two stored poses, never beyond them.
double stepFraction(const Rigidbody& rb) {
    return std::clamp(rb.world().time().fixedStepFraction(), 0.0, 1.0);
}
}  // namespace

// Draws between the last two steps, so slightly behind the simulation: from x = 1 to x = 2 at
// fraction 0.25 gives 1.25.
Vec3 Rigidbody::renderPosition() const {
    if (!drawsBetweenSteps(*this)) return transform().position();
    float f = static_cast<float>(stepFraction(*this));
    return glm::mix(impl_->prevPosition, impl_->currPosition, f);
}

Quat Rigidbody::renderRotation() const {
    if (!drawsBetweenSteps(*this)) return transform().rotation();
    float f = static_cast<float>(stepFraction(*this));
    return glm::normalize(glm::slerp(impl_->prevRotation, impl_->currRotation, f));
}

}  // namespace velmar
