// The physics module's inside: the Bullet objects behind Rigidbody, Collider,
// HingeJoint, RaycastVehicle and PhysicsWorld, and the conversions between Bullet's
// math and ours. Only the physics module's own .cpp files include this header (and the
// physics benchmark, which steps the same Bullet world bare beside ours), so no Bullet
// type reaches the rest of the game.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_islands.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_vehicle.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"

namespace velmar {

inline btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}

// An ObjectId packed into one number: the key of an owner in pair lists and filters.
inline std::uint64_t packId(ObjectId id) {
    return (std::uint64_t(id.generation) << 32) | id.index;
}
inline ObjectId unpackId(std::uint64_t key) {
    return ObjectId{static_cast<std::uint32_t>(key & 0xffffffffu),
                    static_cast<std::uint32_t>(key >> 32)};
}

constexpr float kStep = 0.02f;  // seconds of game time per physics step
// A step is cut into substeps so that nothing moves further than this in one of them
// (metres): a fast car then meets a thin chain link or a block face on, instead of
// landing deep inside it and being pushed out of the wrong side.
constexpr float kMaxSubstepTravel = 0.2f;
constexpr int kMaxSubsteps = 10;
// Below these speeds (m/s, rad/s) for a while a body counts as at rest and sleeps:
// Bullet's own thresholds for bodies, much lower ones for a car, which may coast. A
// still wreck on its side or under a pile jitters at about 0.1 rad/s on its springs and
// contacts, so the car's turn threshold sits above that, or the wreck and everything
// resting on it would stay awake to the end of the attempt.
constexpr float kBodySleepSpeed = 0.8f, kBodySleepTurn = 1.0f;
constexpr float kCarSleepSpeed = 0.3f, kCarSleepTurn = 0.3f;
// Faster than this (m/s) a body is on its way somewhere: what its bounds overlap is
// put in its island at once (contact_islands.h), not only what it touches.
constexpr float kTravelSpeed = kBodySleepSpeed;

// What a Bullet collision object stands for (its user pointer): a body with its
// compound of colliders, or one collider standing alone (static scenery, a trigger).
struct SimObject {
    Rigidbody::Impl* body = nullptr;     // the body it moves with, if any
    Collider::Impl* collider = nullptr;  // the lone collider; null for a body's own object
    std::uint64_t owner = 0;             // parts of one owner never collide with each other
    // Its place in the order bodies and colliders joined their world: reports of one
    // step are told in this order, so two worlds of one scene play alike whatever ids
    // their objects were given.
    std::uint64_t order = 0;
    std::uint32_t layers = 0;            // one bit per layer of its colliders
    std::uint32_t collidesWith = 0;      // the collision matrix rows of those layers, joined
    bool dynamic = false;                // moved by forces (a non-kinematic body)
    bool trigger = false;
};

// The collider of a body's shape part `index` (a compound child), or the lone collider.
Collider::Impl* partOf(const SimObject& sim, int index);
// Whether two collision objects may touch at all (owners, kinds, collision matrix).
bool pairAllowed(const SimObject& a, const SimObject& b);

struct Rigidbody::Impl {
    explicit Impl(Rigidbody& owner);
    ~Impl();

    void applyProps();                            // mass, inertia, gravity, kinematic state
    void setActivation();                         // sleeping allowed unless kinematic or driven
    void teleport(Vec3 position, Quat rotation);  // the body to the transform, velocity kept
    void removeFromWorld();
    void unbuild();  // drops the shape now (a collider of it is going), rebuilt before the step
    bool kinematic() const { return owner.isKinematic_; }
    float safeMass() const;
    void applyContinuous();  // swept-sphere sizes from the shape (rigidbody.cpp)

    // A kinematic body moved by the game between steps (rigidbody.cpp): during the step
    // it travels from where it was to the new pose at the speed it really moved with.
    void moveKinematic(Vec3 position, Quat rotation, double poseClock);
    void placeKinematic(float fraction);  // at this share of the way, before a substep
    void finishKinematic();               // at the new pose, after the step
    float travel() const;                 // metres its fastest point goes in one step

    // The Bullet body's frame is the object's moved to the centre of mass (`com`, in the
    // object's axes, as of the last shape build): these turn one pose into the other.
    btTransform bodyPose(Vec3 position, Quat rotation) const;
    btTransform objectPose() const;  // of the body's pose now
    btTransform fromObject(const btTransform& inObject) const;  // object frame -> body frame

    Rigidbody& owner;
    PhysicsWorld::Impl* world = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    SimObject sim;
    std::vector<Collider::Impl*> colliders;  // its non-trigger colliders
    std::vector<Collider::Impl*> parts;      // those with a shape, by compound child index
    std::vector<Collider::Impl*> riders;     // lone colliders moving with it (its triggers)
    std::vector<HingeJoint::Impl*> hinges;   // joints whose constraint holds it
    std::size_t slot = 0;                    // its place in the world's list of bodies
    bool live = false;                       // active and enabled, so wanted in the simulation
    bool inWorld = false;
    bool shapeDirty = true;  // the colliders changed: rebuild the shape
    bool propsDirty = true;  // mass, gravity or kinematic changed
    bool readd = false;      // its filter changed: leave and re-enter the broadphase
    bool placed = false;     // put at its transform since it last entered the simulation
    bool wasKinematic = false;
    int keepAwake = 0;                      // vehicles holding it awake until it is driven
    bool driven = false;                    // a vehicle's engine or steering moved it
    int depth = 0;                          // in the hierarchy: parents write their poses first
    Rigidbody::Impl* parentBody = nullptr;  // the nearest body above its object
    bool wrote = false;                     // its pose went to the transform this step
    Vec3 seenPosition{0};                   // the transform's pose as last written or seen
    Quat seenRotation{1, 0, 0, 0};
    Vec3 prevPosition{0}, currPosition{0};  // the last two steps, for interpolation
    Quat prevRotation{1, 0, 0, 0}, currRotation{1, 0, 0, 0};
    Vec3 pendingDv{0};             // velocity change asked for since the last step
    Vec3 pendingDw{0};             // angular velocity change
    Vec3 pendingAngImpulse{0};     // angular impulse, turned into a change by the inertia
    btVector3 preLinear{0, 0, 0};  // velocity going into the last step, for contact speeds
    btVector3 preAngular{0, 0, 0};
    float reach = 0;         // bounding radius of its shape around its origin
    bool swept = false;      // one convex shape, which Bullet's sweep keeps from tunnelling
    btVector3 com{0, 0, 0};  // the centre of mass in the object's frame, scaled

    // Kinematic motion this step (moveKinematic).
    bool kinMoving = false;
    btTransform kinFrom = btTransform::getIdentity();
    btTransform kinTo = btTransform::getIdentity();
    btVector3 kinLinear{0, 0, 0};  // the speed it really moved with
    btVector3 kinAngular{0, 0, 0};
    double kinPoseClock = 0;  // the game time its last seen pose belongs to
};

struct Collider::Impl {
    enum class Place { Out, InBody, Alone };

    explicit Impl(Collider& owner);
    ~Impl();

    bool buildShape();  // from the component's sizes and the object's scale
    void leave();       // out of the simulation, wherever it was
    void removeAlone();

    Collider& owner;
    PhysicsWorld::Impl* world = nullptr;
    MeshCollider* mesh = nullptr;               // the component as a mesh collider, when it is one
    std::unique_ptr<btCollisionShape> shape;    // sizes with the object's scale built in
    std::unique_ptr<btTriangleMesh> triangles;  // the data of a static triangle mesh
    std::unique_ptr<btCollisionObject> object;  // when standing alone
    Place place = Place::Out;
    Rigidbody::Impl* body = nullptr;  // the body it belongs to or rides with
    SimObject sim;
    bool inWorld = false;  // the lone object is in the simulation
    bool readd = false;
    bool shapeDirty = true;
    bool placedTrigger = false;
    bool triggerBuilt = false;  // the trigger flag the current place was chosen with
    int layer = 0;
    Vec3 builtScale{1, 1, 1};
    std::uint64_t builtMeshVersion = 0;
    bool builtConvex = true;
    Handle<MeshFilter> meshFilter;
    btTransform offset = btTransform::getIdentity();  // in the body's frame
    // What `offset` was worked out from, so a step where none of it changed skips that.
    unsigned offsetStamp = 0;            // the local versions between it and its body
    std::uint64_t offsetAt = ~std::uint64_t(0);  // the world's structure version then
    Vec3 offsetScale{0}, offsetCenter{0};        // the body's world scale, the centre
    Vec3 seenPosition{0};                             // world pose last given to the lone object
    Quat seenRotation{1, 0, 0, 0};
    bool poseKnown = false;
    bool warned = false;  // the mesh problem was logged already
    std::size_t slot = 0;  // its place in the world's list of colliders
};

struct HingeJoint::Impl {
    explicit Impl(HingeJoint& owner);
    ~Impl();

    void destroyConstraint();
    void build(Rigidbody::Impl& a, Rigidbody::Impl* b);
    void applyLimits();
    void setStepLength(float dt);  // the breaking impulse for a (sub)step of dt seconds
    void markBroken(float force);

    HingeJoint& owner;
    PhysicsWorld::Impl* world = nullptr;
    std::unique_ptr<btHingeConstraint> constraint;
    Rigidbody::Impl* bodyA = nullptr;  // valid while the constraint exists
    Rigidbody::Impl* bodyB = nullptr;
    // Its object's body and the connected one, as last looked up (the lookup is made
    // again when the world's structure or the connection changes).
    Rigidbody::Impl* own = nullptr;
    Rigidbody::Impl* other = nullptr;
    std::uint64_t bodiesAt = ~std::uint64_t(0);
    bool rebuild = true;
    bool limitsDirty = true;
    float strength = SIMD_INFINITY;   // the weaker of break force and torque, N
    float stepLength = kStep;         // of the (sub)steps the threshold is set for
    float threshold = SIMD_INFINITY;  // strength * stepLength: Bullet's breaking impulse
    std::size_t slot = 0;             // its place in the world's list of joints
};

// Wheel rays that skip the chassis's own colliders, triggers and layers the chassis's
// layer does not collide with.
class ChassisRaycaster : public btVehicleRaycaster {
public:
    explicit ChassisRaycaster(RaycastVehicle::Impl& vehicle) : vehicle_(vehicle) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

private:
    RaycastVehicle::Impl& vehicle_;
};

// Bullet's ray-cast car with an anti-roll bar on each axle: after the suspension has
// pushed, every internal step, the more compressed wheel of an axle is pushed up and the
// other pulled down by the difference of their compressions times the bar's rate, so the
// body leans less in a turn and the load moves to the other axle instead.
class AntiRollVehicle : public btRaycastVehicle {
public:
    AntiRollVehicle(const btVehicleTuning& tuning, btRigidBody* chassis,
                    btVehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster) {}
    void updateAction(btCollisionWorld* world, btScalar step) override;

    struct Axle {
        int left = -1, right = -1;  // wheel indices; -1: that side has no wheel
    };
    std::array<Axle, 2> axles;  // front, rear
    float barRate = 0;          // N per metre of compression difference

private:
    float compression(int wheel);
    void pushWheel(int wheel, float force, btScalar step);
};

struct RaycastVehicle::Impl {
    void invalidate();  // the chassis body is going: leave the simulation for good
    void wakeWhenDriven();
    void updateWheels();

    PhysicsWorld::Impl* world = nullptr;
    Rigidbody::Impl* chassis = nullptr;  // null once invalid
    Handle<Rigidbody> chassisHandle;
    void applyBrakes(float dt);  // the brake forces as Bullet's per-step impulses
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<float> brakes;  // N per wheel, as the game set them
    std::unique_ptr<ChassisRaycaster> raycaster;
    std::unique_ptr<AntiRollVehicle> vehicle;
    float rollInfluence = 0.1f;
    btVector3 wheelsCom{0, 0, 0};  // the chassis's centre of mass the wheels were hung for
    std::vector<WheelState> wheels;
    bool inWorld = false;
    std::size_t slot = 0;  // its place in the world's list of vehicles
};

// A hit of a ray, filtered by layer mask, trigger flag and an ignored body.
struct RayFilter : public btCollisionWorld::RayResultCallback {
    RayFilter(std::uint32_t mask, const Rigidbody::Impl* ignore) : mask(mask), ignore(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool worldNormal) override;

    std::uint32_t mask;
    const Rigidbody::Impl* ignore;
    Collider::Impl* collider = nullptr;
    btVector3 normal{0, 1, 0};
};

struct PhysicsWorld::Impl {
    // A pair of owners (or of colliders, for triggers), smaller key first.
    struct PairKey {
        std::uint64_t a = 0, b = 0;
        friend bool operator==(const PairKey&, const PairKey&) = default;
        friend bool operator<(const PairKey& x, const PairKey& y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        }
    };
    struct TouchSample {
        PairKey key;
        PairKey rank;  // the two sides' join orders, lower first
        const btPersistentManifold* manifold = nullptr;
        int point = 0;
    };
    struct TriggerTouch {
        PairKey key;
        PairKey rank;  // the two colliders' join orders
    };
    struct TriggerPair {
        PairKey key;
        PairKey rank;
        bool announced = false;  // its enter was handed out
    };
    enum class ReportKind { Collision, TriggerEnter, TriggerExit, JointBreak };
    struct Side {
        ObjectId object;  // whose receivers hear it
        ObjectId collider;
        ObjectId body;  // empty for static scenery
    };
    struct Report {
        ReportKind kind = ReportKind::Collision;
        Side side[2];
        float speed = 0;
        Vec3 point{0};
        Vec3 normal{0, 1, 0};  // towards side 0
        PairKey trigger;
        PairKey rank;  // the order reports of one kind are told in
        float force = 0;
    };

    Impl(World& world, PhysicsWorld& owner);
    ~Impl();
    static btDefaultCollisionConstructionInfo poolSizes();

    // Membership, called by the components.
    void addBody(Rigidbody::Impl& b);
    void removeBody(Rigidbody::Impl& b);
    void addCollider(Collider::Impl& c);
    void removeCollider(Collider::Impl& c);
    void addJoint(HingeJoint::Impl& j);
    void removeJoint(HingeJoint::Impl& j);
    void addVehicle(RaycastVehicle::Impl& v);
    void removeVehicle(RaycastVehicle::Impl& v);
    void colliderLeaving(Collider::Impl& c, bool tellReceivers);
    void squeezeMembers();   // the entries of members that went, out of the lists
    void forgetStepLists();  // a member went: the step's lists are made again

    // The step, in order.
    void sync();
    void reassign();
    void syncColliderState(Collider::Impl& c);
    void syncBody(Rigidbody::Impl& b);
    void rebuildBodyShape(Rigidbody::Impl& b);
    void syncAlone(Collider::Impl& c);
    void syncJoint(HingeJoint::Impl& j);
    void applyAngularDrag(const Rigidbody::Impl& b, float keep, btVector3& v, btVector3& w) const;
    void syncVehicle(RaycastVehicle::Impl& v);
    void beforeStep();
    int substepCount() const;  // how finely this step is cut (kMaxSubstepTravel)
    bool mayCrossTrigger(const Rigidbody::Impl& b, float travel) const;
    void beforeSubstep(int index, int count);
    void writeBack();
    void gatherTouches();   // after each substep: what touches now
    void finishContacts();  // after the step: who touches now, triggers entered and left
    void gatherJointBreaks();
    void deliver();
    void deliverOne(const Report& r);

    const btTransform& offsetOf(Collider::Impl& c, const GameObject& bodyObject);
    bool refreshLayerMasks();
    bool refreshUsedLayers();  // true when a layer came into use
    void joinLayers(SimObject& sim, const std::vector<Collider::Impl*>& parts) const;
    float approachSpeed(const SimObject& a, const SimObject& b, const btVector3& point) const;

    World& world;
    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;
    Vec3 gravity{0, -9.81f, 0};

    // The members, in the order they are simulated in. A member that goes leaves a null
    // entry (its slot), so going costs the same however many there are; the nulls are
    // squeezed out before the next step (squeezeMembers), and only code outside the
    // step meets them.
    std::vector<Rigidbody::Impl*> bodies;  // parents before children after each reassign
    std::vector<Collider::Impl*> colliders;
    std::vector<HingeJoint::Impl*> joints;
    std::vector<RaycastVehicle::Impl*> vehicles;
    bool membersLeft = false;  // some of the lists hold null entries
    // What a step has to look at, made again by every reassign (which runs before the
    // next step whenever any of these could change): bodies that are live or still in
    // the simulation (parents first), colliders that take part, joints whose body is
    // live or that still hold a constraint. A scene's inactive levels and cars cost
    // nothing per step.
    std::vector<Rigidbody::Impl*> stepBodies;
    std::vector<Collider::Impl*> stepColliders;
    std::vector<Collider::Impl*> stepAlone;  // those of them standing alone
    std::vector<HingeJoint::Impl*> stepJoints;
    std::vector<const Collider::Impl*> stepTriggers;  // of stepAlone, the triggers in the simulation
    std::array<std::uint32_t, 32> masks{};  // per layer, the layers it collides with
    std::uint32_t usedLayers = 1;           // layers any collider was on so far
    std::uint64_t seenStructure = ~std::uint64_t(0);
    std::uint64_t joined = 0;  // bodies and colliders that joined so far (SimObject::order)
    bool membershipDirty = true;
    bool stepping = false;
    int drawPosesId = 0;
    // Game time of the frame whose updates the transforms show now: poses the game
    // writes between steps belong to it, which gives kinematic bodies their real speed.
    double poseClock = 0;
    double lastFrameClock = 0;

    // Contact bookkeeping, kept between steps; the vectors keep their capacity.
    std::vector<TouchSample> samples;
    std::vector<PairKey> touching;      // owner pairs touching during the last step
    std::vector<PairKey> touchingNext;  // during this one, so far
    std::vector<PairKey> reportedNow;   // new pairs of this step already reported
    std::vector<TriggerTouch> triggerNow;
    std::vector<TriggerPair> triggerPairs;
    std::vector<TriggerPair> triggerNext;
    std::vector<Report> reports;
};

}  // namespace velmar
