// RaycastVehicle: Bullet's ray-cast car on an ordinary chassis body. The vehicle joins
// the simulation with its chassis and leaves with it; once the chassis body is gone it
// stays invalid, and every call on it is a harmless no-op.
#include "platform/physics/raycast_vehicle.h"

#include <algorithm>
#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {
// The chassis axes: right = X, up = Y, forward = Z; wheels hang down and turn about -X,
// which makes a positive steering angle turn towards +X (right).
const btVector3 kWheelDown(0, -1, 0);
const btVector3 kWheelAxle(-1, 0, 0);
}  // namespace

void* ChassisRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    Rigidbody::Impl* chassis = vehicle_.chassis;
    PhysicsWorld::Impl* world = vehicle_.world;
    if (!chassis || !world) return nullptr;
    // What the chassis's colliders collide with (they may sit on child objects); a
    // chassis without colliders goes by its own object's layer.
    std::uint32_t mask = chassis->sim.collidesWith;
    if (chassis->parts.empty()) {
        mask = world->masks[static_cast<std::size_t>(chassis->owner.gameObject().layer())];
    }
    RayFilter ray(mask, chassis);
    world->dynamics.rayTest(from, to, ray);
    if (!ray.collider) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, ray.m_closestHitFraction);
    result.m_hitNormalInWorld = ray.normal.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

// How far a wheel's spring is pressed in (m); a wheel in the air is fully out.
float AntiRollVehicle::compression(int wheel) {
    const btWheelInfo& w = getWheelInfo(wheel);
    if (!w.m_raycastInfo.m_isInContact) return 0;
    return std::max(0.0f, w.m_suspensionRestLength1 - w.m_raycastInfo.m_suspensionLength);
}

// Along the chassis's up, at the wheel's contact with the ground; only a wheel on the
// ground has something to push against.
void AntiRollVehicle::pushWheel(int wheel, float force, btScalar step) {
    const btWheelInfo& w = getWheelInfo(wheel);
    if (!w.m_raycastInfo.m_isInContact) return;
    btRigidBody* chassis = getRigidBody();
    btVector3 up = chassis->getWorldTransform().getBasis().getColumn(1);
    btVector3 at = w.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
    chassis->applyImpulse(up * (force * step), at);
}

void AntiRollVehicle::updateAction(btCollisionWorld* world, btScalar step) {
    btRaycastVehicle::updateAction(world, step);
    if (!(barRate > 0)) return;
    for (const Axle& axle : axles) {
        if (axle.left < 0 || axle.right < 0) continue;
        float force = (compression(axle.left) - compression(axle.right)) * barRate;
        if (force == 0) continue;
        pushWheel(axle.left, force, step);
        pushWheel(axle.right, -force, step);
    }
}

void RaycastVehicle::Impl::invalidate() {
    if (vehicle && inWorld && world) world->dynamics.removeAction(vehicle.get());
    inWorld = false;
    vehicle.reset();
    if (chassis) {
        if (!chassis->driven) chassis->keepAwake = std::max(0, chassis->keepAwake - 1);
        chassis->body->setSleepingThresholds(kBodySleepSpeed, kBodySleepTurn);
        chassis->setActivation();
    }
    chassis = nullptr;
}

// Bullet's brake is the most rolling-friction impulse a wheel may take in one internal
// step; ours is a force, so that step's share of it.
void RaycastVehicle::Impl::applyBrakes(float dt) {
    if (!vehicle) return;
    for (int i = 0; i < vehicle->getNumWheels() && i < static_cast<int>(brakes.size()); ++i) {
        vehicle->setBrake(brakes[static_cast<std::size_t>(i)] * dt, i);
    }
}

// Before each step: a car the player drives (engine or steering) is woken and kept
// awake; one standing with nothing driving it after it was driven (a wreck, the end of
// a run) sleeps with whatever rests against it, so a wreck stops costing steps once
// it is still.
void RaycastVehicle::Impl::wakeWhenDriven() {
    if (!vehicle || !chassis) return;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        const btWheelInfo& w = vehicle->getWheelInfo(i);
        if (w.m_engineForce == 0 && w.m_steering == 0) continue;
        if (!chassis->driven) {
            chassis->driven = true;
            chassis->keepAwake = std::max(0, chassis->keepAwake - 1);
            chassis->setActivation();
        }
        chassis->body->activate(true);
        return;
    }
}

void RaycastVehicle::Impl::updateWheels() {
    if (!vehicle || !inWorld) return;
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        btWheelInfo& w = vehicle->getWheelInfo(i);
        // Bullet clears the contact flag when it places a wheel; keep the step's.
        bool grounded = w.m_raycastInfo.m_isInContact;
        vehicle->updateWheelTransform(i, false);
        w.m_raycastInfo.m_isInContact = grounded;
        WheelState& s = wheels[static_cast<std::size_t>(i)];
        s.position = fromBt(w.m_worldTransform.getOrigin());
        s.rotation = glm::normalize(fromBt(w.m_worldTransform.getRotation()));
        s.steering = w.m_steering;
        s.spin = w.m_rotation;
        s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
        s.grounded = grounded;
    }
}

RaycastVehicle::RaycastVehicle(Rigidbody& chassis, const VehicleTuning& tuning)
    : impl_(std::make_unique<Impl>()) {
    Impl& v = *impl_;
    Rigidbody::Impl* body = chassis.impl();
    if (!body->world) {
        log::error("a vehicle needs a chassis body that belongs to a world");
        return;
    }
    v.world = body->world;
    v.chassis = body;
    v.chassisHandle = &chassis;
    v.tuning.m_suspensionStiffness = tuning.suspensionStiffness;
    v.tuning.m_suspensionCompression = tuning.suspensionCompression;
    v.tuning.m_suspensionDamping = tuning.suspensionDamping;
    v.tuning.m_maxSuspensionTravelCm = tuning.maxSuspensionTravel * 100.0f;
    v.tuning.m_frictionSlip = tuning.frictionSlip;
    // Each spring may carry twice the car's weight: a heavy car never bottoms out.
    v.tuning.m_maxSuspensionForce = std::max(6000.0f, body->safeMass() * 9.81f * 2.0f);
    v.rollInfluence = tuning.rollInfluence;
    v.raycaster = std::make_unique<ChassisRaycaster>(v);
    v.vehicle = std::make_unique<AntiRollVehicle>(v.tuning, body->body.get(), v.raycaster.get());
    v.vehicle->barRate = std::max(0.0f, tuning.antiRoll) * body->safeMass();
    v.wheelsCom = body->com;
    v.vehicle->setCoordinateSystem(0, 1, 2);
    // Until it is first driven (by this vehicle or one built on it before, as after a
    // lost wheel) the car stays awake, settling on its springs at the start
    // the same way every time; from then on it may fall asleep like any body once it
    // stands with nothing driving it (wakeWhenDriven), but only once it has really
    // stopped: a car still rolling slowly must not freeze on the spot.
    if (!body->driven) body->keepAwake += 1;
    body->setActivation();
    body->body->setSleepingThresholds(kCarSleepSpeed, kCarSleepTurn);
    v.world->addVehicle(v);
}

RaycastVehicle::~RaycastVehicle() {
    if (impl_->world) impl_->world->removeVehicle(*impl_);
}

bool RaycastVehicle::valid() const {
    return impl_->chassis && impl_->chassisHandle;
}

namespace {
bool wheelIndexOk(const RaycastVehicle::Impl& v, int index, const char* what) {
    if (!v.vehicle) return false;
    if (index >= 0 && index < v.vehicle->getNumWheels()) return true;
    log::error(std::string("vehicle: ") + what + " for wheel " + std::to_string(index) + " of " +
               std::to_string(v.vehicle->getNumWheels()) + "; ignored");
    return false;
}
}  // namespace

int RaycastVehicle::addWheel(const WheelSetup& setup) {
    Impl& v = *impl_;
    if (!valid()) {
        log::error("vehicle: a wheel was added to a vehicle without a chassis; ignored");
        return -1;
    }
    // The connection point is given in the car object's frame; Bullet's chassis frame
    // sits at the centre of mass.
    btWheelInfo& w =
        v.vehicle->addWheel(toBt(setup.connectionPoint) - v.wheelsCom, kWheelDown, kWheelAxle,
                            setup.suspensionRestLength, setup.radius, v.tuning, setup.front);
    w.m_rollInfluence = v.rollInfluence;
    int index = v.vehicle->getNumWheels() - 1;
    // The first wheel on each side of each axle carries its bar (left: -X).
    AntiRollVehicle::Axle& axle = v.vehicle->axles[setup.front ? 0 : 1];
    int& side = setup.connectionPoint.x < 0 ? axle.left : axle.right;
    if (side < 0) side = index;
    v.vehicle->updateWheelTransform(index, false);
    WheelState s;
    s.position = fromBt(w.m_worldTransform.getOrigin());
    s.rotation = glm::normalize(fromBt(w.m_worldTransform.getRotation()));
    s.suspensionLength = setup.suspensionRestLength;
    v.wheels.push_back(s);
    v.brakes.push_back(0);
    return index;
}

int RaycastVehicle::wheelCount() const {
    return impl_->vehicle ? impl_->vehicle->getNumWheels() : 0;
}

void RaycastVehicle::setEngineForce(int wheel, float force) {
    if (wheelIndexOk(*impl_, wheel, "engine force")) impl_->vehicle->applyEngineForce(force, wheel);
}

// Given to Bullet before each internal step (applyBrakes), whose length varies.
void RaycastVehicle::setBrake(int wheel, float force) {
    if (wheelIndexOk(*impl_, wheel, "brake")) {
        impl_->brakes[static_cast<std::size_t>(wheel)] = std::max(0.0f, force);
    }
}

void RaycastVehicle::setSteering(int wheel, float radians) {
    if (wheelIndexOk(*impl_, wheel, "steering")) impl_->vehicle->setSteeringValue(radians, wheel);
}

WheelState RaycastVehicle::wheel(int index) const {
    const auto& wheels = impl_->wheels;
    if (index < 0 || static_cast<std::size_t>(index) >= wheels.size()) return WheelState{};
    return wheels[static_cast<std::size_t>(index)];
}

float RaycastVehicle::forwardSpeed() const {
    if (!valid()) return 0;
    const btRigidBody& body = *impl_->chassis->body;
    btVector3 forward = body.getWorldTransform().getBasis().getColumn(2);
    return body.getLinearVelocity().dot(forward);
}

}  // namespace velmar
