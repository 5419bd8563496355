// PhysicsWorld: one Bullet dynamics world per game World, stepped once per fixed step.
// This file holds its setup, the registries the components join, the pair filter
// (owners, layers, what can touch what) and ray casts; physics_sync.cpp brings the
// simulation in line with the scene, contact_reports.cpp tells the behaviours.
#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "platform/app/log.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/render/draw_poses.h"

namespace velmar {

Collider::Impl* partOf(const SimObject& sim, int index) {
    if (sim.collider) return sim.collider;
    if (!sim.body || sim.body->parts.empty()) return nullptr;
    const auto& parts = sim.body->parts;
    if (sim.body->compound && index >= 0 && static_cast<std::size_t>(index) < parts.size()) {
        return parts[static_cast<std::size_t>(index)];
    }
    return parts.front();
}

bool pairAllowed(const SimObject& a, const SimObject& b) {
    if (a.owner == b.owner) return false;  // parts of one body, or of one scenery object
    if (!a.body && !b.body) return false;  // scenery never meets scenery
    // Kinematic bodies and scenery push nothing and report nothing, unless a trigger
    // is involved (a kinematic trigger still notices what it passes).
    if (!a.dynamic && !b.dynamic && !a.trigger && !b.trigger) return false;
    return (a.collidesWith & b.layers) != 0 && (b.collidesWith & a.layers) != 0;
}

namespace {

constexpr btScalar kSleepAfter = 1.0f;  // seconds at rest before a body sleeps

const SimObject* simOf(const btCollisionObject* o) {
    return o ? static_cast<const SimObject*>(o->getUserPointer()) : nullptr;
}

// Broadphase pairs: only those the owners and the collision matrix allow.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const SimObject* a = simOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const SimObject* b = simOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) {
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        }
        return pairAllowed(*a, *b);
    }
};

// A body's compound may hold colliders of different layers: the broadphase lets the
// pair through when any two layers collide, and this sorts it out part by part.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    const auto* a = static_cast<const Collider::Impl*>(s0->getUserPointer());
    const auto* b = static_cast<const Collider::Impl*>(s1->getUserPointer());
    if (!a || !b || !a->world) return true;
    return (a->world->masks[static_cast<std::size_t>(a->layer)] >> b->layer) & 1u;
}

// Inside Bullet's step, after it has worked out kinematic velocities from the poses
// (which we keep still within a substep): the speeds the kinematic bodies really move
// with, which is what they push with.
void kinematicSpeeds(btDynamicsWorld* dynamics, btScalar) {
    auto* w = static_cast<PhysicsWorld::Impl*>(dynamics->getWorldUserInfo());
    for (Rigidbody::Impl* b : w->stepBodies) {
        if (!b->kinMoving) continue;
        b->body->setLinearVelocity(b->kinLinear);
        b->body->setAngularVelocity(b->kinAngular);
    }
}

template <class T>
void addMember(std::vector<T*>& list, T& item) {
    item.slot = list.size();
    list.push_back(&item);
}

template <class T>
void dropMember(std::vector<T*>& list, T& item, bool& left) {
    if (item.slot < list.size() && list[item.slot] == &item) {
        list[item.slot] = nullptr;
        left = true;
    }
}

template <class T>
void squeeze(std::vector<T*>& list) {
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->slot = i;
}

}  // namespace

// ---- rays ---------------------------------------------------------------------------

bool RayFilter::needsCollision(btBroadphaseProxy* proxy) const {
    const SimObject* s = simOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!s || s->trigger) return false;
    if (ignore && s->body == ignore) return false;
    return (s->layers & mask) != 0;
}

btScalar RayFilter::addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) {
    const SimObject* s = simOf(r.m_collisionObject);
    if (!s) return m_closestHitFraction;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider::Impl* c = partOf(*s, index);
    // A collider switched off since the last step is already out of the game.
    if (!c || !((mask >> c->layer) & 1u) || !c->owner.isActiveAndEnabled()) {
        return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = worldNormal ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
}

// ---- the world ----------------------------------------------------------------------

// Bullet lays out pools of 4096 contact manifolds and pair algorithms at start, a few
// megabytes written through before the first frame. A level keeps a few hundred at
// most; past the pools Bullet allocates each one on its own.
btDefaultCollisionConstructionInfo PhysicsWorld::Impl::poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

PhysicsWorld::Impl::Impl(World& w, PhysicsWorld& o) : world(w), owner(o) {
    filter = std::make_unique<PairFilter>();
    dynamics.getPairCache()->setOverlapFilterCallback(filter.get());
    dynamics.setGravity(toBt(gravity));
    dynamics.setInternalTickCallback(kinematicSpeeds, this, true);
    // Overlaps are always undone by moving the bodies apart, never by giving them speed:
    // a contact hands no body energy it did not have, however deep it started.
    dynamics.getSolverInfo().m_splitImpulse = 1;
    dynamics.getSolverInfo().m_splitImpulsePenetrationThreshold = SIMD_INFINITY;
    // Bullet refreshes the bounds of moving bodies only: scenery and resting bodies keep
    // theirs until the sync moves them, and it updates them itself when it does.
    dynamics.setForceUpdateAllAabbs(false);
    // A body that has come to rest sleeps after one second of stillness rather than two:
    // the blocks and links a wreck scatters stop costing steps sooner.
    gDeactivationTime = kSleepAfter;
    gCompoundChildShapePairCallback = childPairAllowed;
    gCompoundCompoundChildShapePairCallback = childPairAllowed;
}

PhysicsWorld::Impl::~Impl() {
    // The components may outlive us in principle; cut every tie before Bullet goes.
    squeezeMembers();
    for (HingeJoint::Impl* j : joints) {
        j->destroyConstraint();
        j->world = nullptr;
    }
    for (RaycastVehicle::Impl* v : vehicles) {
        v->invalidate();
        v->world = nullptr;
    }
    for (Collider::Impl* c : colliders) {
        c->leave();
        c->world = nullptr;
    }
    for (Rigidbody::Impl* b : bodies) {
        b->removeFromWorld();
        b->world = nullptr;
    }
}

void PhysicsWorld::Impl::squeezeMembers() {
    if (!membersLeft) return;
    membersLeft = false;
    squeeze(bodies);
    squeeze(colliders);
    squeeze(joints);
    squeeze(vehicles);
}

void PhysicsWorld::Impl::addBody(Rigidbody::Impl& b) {
    addMember(bodies, b);
    b.sim.order = ++joined;
    b.propsDirty = true;
    membershipDirty = true;
}

// What goes with a body is found from the body (its colliders, riders and hinges take
// themselves off its lists), so a scene of many bodies unloads in linear time. The
// step's lists are made again before the next step, which membershipDirty asks for.
void PhysicsWorld::Impl::removeBody(Rigidbody::Impl& b) {
    while (!b.colliders.empty()) b.colliders.back()->leave();
    while (!b.riders.empty()) b.riders.back()->leave();
    while (!b.hinges.empty()) b.hinges.back()->destroyConstraint();
    for (RaycastVehicle::Impl* v : vehicles) {  // a few at most
        if (v && v->chassis == &b) v->invalidate();
    }
    b.removeFromWorld();
    dropMember(bodies, b, membersLeft);
    forgetStepLists();
}

void PhysicsWorld::Impl::addCollider(Collider::Impl& c) {
    addMember(colliders, c);
    c.sim.order = ++joined;
    membershipDirty = true;
}

void PhysicsWorld::Impl::removeCollider(Collider::Impl& c) {
    colliderLeaving(c, false);
    c.leave();
    dropMember(colliders, c, membersLeft);
    forgetStepLists();
}

void PhysicsWorld::Impl::addJoint(HingeJoint::Impl& j) {
    addMember(joints, j);
}

void PhysicsWorld::Impl::removeJoint(HingeJoint::Impl& j) {
    j.destroyConstraint();
    dropMember(joints, j, membersLeft);
    forgetStepLists();
}

void PhysicsWorld::Impl::addVehicle(RaycastVehicle::Impl& v) {
    addMember(vehicles, v);
}

void PhysicsWorld::Impl::forgetStepLists() {
    stepBodies.clear();
    stepColliders.clear();
    stepAlone.clear();
    stepJoints.clear();
    membershipDirty = true;
}

void PhysicsWorld::Impl::removeVehicle(RaycastVehicle::Impl& v) {
    v.invalidate();
    dropMember(vehicles, v, membersLeft);
}

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<Impl>(world, *this)) {
    hook_ = world_.addHook(FramePhase::FixedStep, [this](World&) { step(); });
    clockHook_ = world_.addHook(FramePhase::Input, [this](World& w) {
        impl_->poseClock = impl_->lastFrameClock;  // last frame's updates wrote the poses
        impl_->lastFrameClock = w.time().gameTime();
    });
    impl_->drawPosesId =
        world_.extension<DrawPoses>().add([](const GameObject& o, Vec3& position, Quat& rotation) {
            Rigidbody* rb = o.getComponent<Rigidbody>();
            if (!rb || !rb->interpolate() || !rb->isActiveAndEnabled()) return false;
            position = rb->renderPosition();
            rotation = rb->renderRotation();
            return true;
        });
}

PhysicsWorld::~PhysicsWorld() {
    world_.removeHook(hook_);
    world_.removeHook(clockHook_);
    if (auto* poses = world_.findExtension<DrawPoses>()) poses->remove(impl_->drawPosesId);
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->dynamics.setGravity(toBt(g));
    for (Rigidbody::Impl* b : impl_->bodies) {
        if (b) b->propsDirty = true;
    }
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                std::uint32_t layerMask,
                                                const Rigidbody* ignore) const {
    float length = glm::length(direction);
    if (!(length > 1e-9f) || !(maxDistance > 0) || !std::isfinite(length) ||
        !std::isfinite(maxDistance) || !std::isfinite(glm::length(origin))) {
        return std::nullopt;
    }
    btVector3 from = toBt(origin);
    btVector3 to = toBt(origin + direction / length * maxDistance);
    RayFilter ray(layerMask, ignore ? ignore->impl() : nullptr);
    impl_->dynamics.rayTest(from, to, ray);
    if (!ray.collider) return std::nullopt;
    RaycastHit hit;
    hit.collider = &ray.collider->owner;
    hit.point = fromBt(from.lerp(to, ray.m_closestHitFraction));
    hit.normal = glm::normalize(fromBt(ray.normal));
    hit.distance = ray.m_closestHitFraction * maxDistance;
    return hit;
}

void PhysicsWorld::step() {
    Impl& w = *impl_;
    if (w.stepping) {
        log::error(
            "physics: a step was asked for while one runs (from a contact handler?); ignored");
        return;
    }
    w.stepping = true;
    w.sync();
    w.beforeStep();
    // Exactly 0.02 s, in as many equal substeps as the fastest body needs: the same
    // inputs always give the same game.
    const int substeps = w.substepCount();
    const float dt = kStep / static_cast<float>(substeps);
    for (int i = 0; i < substeps; ++i) {
        w.beforeSubstep(i, substeps);
        w.dynamics.stepSimulation(dt, 0, dt);
        w.gatherTouches();
    }
    for (Rigidbody::Impl* b : w.stepBodies) b->finishKinematic();
    w.writeBack();
    for (RaycastVehicle::Impl* v : w.vehicles) v->updateWheels();
    w.finishContacts();
    w.gatherJointBreaks();
    w.deliver();
    w.stepping = false;
}

// From the bodies that cannot be swept (a car, a kinematic prop pushing things) and
// those that could cross a trigger, which a sweep does not stop at. A block or a loose
// piece flying off a wreck is swept by Bullet on its own and does not cut the whole
// world's step into pieces.
int PhysicsWorld::Impl::substepCount() const {
    float fastest = 0;
    for (const Rigidbody::Impl* b : stepBodies) {
        float travel = b->travel();
        if (travel <= fastest) continue;
        if (!b->swept || mayCrossTrigger(*b, travel)) fastest = travel;
    }
    int n = static_cast<int>(std::ceil(fastest / kMaxSubstepTravel - 1e-4f));
    return std::clamp(n, 1, kMaxSubsteps);
}

// Whether a trigger that notices the body lies within its reach this step (its bounds
// grown by how far it goes).
bool PhysicsWorld::Impl::mayCrossTrigger(const Rigidbody::Impl& b, float travel) const {
    if (travel <= kMaxSubstepTravel || stepTriggers.empty()) return false;
    const btBroadphaseProxy* own = b.body->getBroadphaseHandle();
    if (!own) return false;
    // The bounds are those of the last collision pass, up to a step behind the body.
    const btVector3 grow(2 * travel, 2 * travel, 2 * travel);
    const btVector3 lo = own->m_aabbMin - grow, hi = own->m_aabbMax + grow;
    for (const Collider::Impl* t : stepTriggers) {
        const btBroadphaseProxy* p = t->object->getBroadphaseHandle();
        if (p && pairAllowed(b.sim, t->sim) && TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) {
            return true;
        }
    }
    return false;
}

// Kinematic bodies on their way, brakes and joint strengths for the substep's length,
// and the speeds going into it (what a contact that starts in it is reported with).
void PhysicsWorld::Impl::beforeSubstep(int index, int count) {
    const float dt = kStep / static_cast<float>(count);
    const float fraction = static_cast<float>(index) / static_cast<float>(count);
    for (Rigidbody::Impl* b : stepBodies) {
        if (!b->inWorld) continue;
        if (b->kinematic()) {
            b->placeKinematic(fraction);
        } else if (index > 0) {
            b->preLinear = b->body->getLinearVelocity();
            b->preAngular = b->body->getAngularVelocity();
        }
    }
    for (RaycastVehicle::Impl* v : vehicles) v->applyBrakes(dt);
    for (HingeJoint::Impl* j : stepJoints) {  // the others hold no constraint
        if (j->stepLength != dt) j->setStepLength(dt);
    }
}

std::size_t PhysicsWorld::bodyCount() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                      [](const Rigidbody::Impl* b) { return b && b->inWorld; }));
}

std::size_t PhysicsWorld::colliderCount() const {
    return static_cast<std::size_t>(impl_->dynamics.getNumCollisionObjects());
}

}  // namespace velmar
