// Bringing the simulation in line with the scene before each step (who owns which
// collider, what is enabled, moved, rescaled or on another layer), applying drag and
// pushes, and writing the poses back afterwards. The steady state (nothing added,
// nothing moved by the game) touches each body once and allocates nothing: poses are
// read from the transforms' caches, a collider's place in its body is worked out again
// only when a local pose between them changed, and who a joint holds only when the
// world's structure did.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Where a collider sits in its body's frame (the body object's pose, unscaled): the
// object's scale stretches the offset, the shape carries its own scale.
btTransform partOffset(const Collider::Impl& c, const GameObject& bodyObject) {
    const GameObject& o = c.owner.gameObject();
    Vec3 center = c.owner.center();
    if (&o == &bodyObject) {
        return btTransform(btQuaternion::getIdentity(), toBt(center * o.transform().lossyScale()));
    }
    Mat4 chain(1.0f);
    Quat turn(1, 0, 0, 0);
    for (const GameObject* p = &o; p && p != &bodyObject; p = p->parent()) {
        chain = p->transform().localMatrix() * chain;
        turn = p->transform().localRotation() * turn;
    }
    Vec3 local = Vec3(chain * Vec4(center, 1.0f)) * bodyObject.transform().lossyScale();
    return btTransform(toBt(glm::normalize(turn)), toBt(local));
}

bool isIdentity(const btTransform& t) {
    return t.getOrigin().isZero() && t.getBasis() == btMatrix3x3::getIdentity();
}

// Grows with every change of a local pose between a collider's object (included) and
// its body's object (not included): while the objects between them stay the same, an
// unchanged stamp means an unchanged place in the body.
unsigned chainStamp(const GameObject& o, const GameObject& bodyObject) {
    unsigned stamp = 0;
    for (const GameObject* p = &o; p && p != &bodyObject; p = p->parent()) {
        stamp += p->transform().localVersion();
    }
    return stamp;
}

}  // namespace

const btTransform& PhysicsWorld::Impl::offsetOf(Collider::Impl& c, const GameObject& bodyObject) {
    unsigned stamp = chainStamp(c.owner.gameObject(), bodyObject);
    Vec3 scale = bodyObject.transform().lossyScale();
    Vec3 center = c.owner.center();
    if (stamp != c.offsetStamp || c.offsetAt != seenStructure || scale != c.offsetScale ||
        center != c.offsetCenter) {
        c.offset = partOffset(c, bodyObject);
        c.offsetStamp = stamp;
        c.offsetAt = seenStructure;
        c.offsetScale = scale;
        c.offsetCenter = center;
    }
    return c.offset;
}

// Only the rows of layers that colliders use: the rest cannot change a pair.
bool PhysicsWorld::Impl::refreshLayerMasks() {
    std::array<std::uint32_t, 32> next = masks;
    const LayerTable& table = world.layers();
    for (int a = 0; a < LayerTable::kCount; ++a) {
        if ((usedLayers >> a) & 1u) next[static_cast<std::size_t>(a)] = table.collisionMask(a);
    }
    if (next == masks) return false;
    masks = next;
    for (Rigidbody::Impl* b : bodies) b->readd = true;
    for (Collider::Impl* c : colliders) c->readd = true;
    return true;
}

void PhysicsWorld::Impl::joinLayers(SimObject& sim,
                                    const std::vector<Collider::Impl*>& parts) const {
    sim.layers = 0;
    sim.collidesWith = 0;
    for (const Collider::Impl* c : parts) {
        sim.layers |= 1u << c->layer;
        sim.collidesWith |= masks[static_cast<std::size_t>(c->layer)];
    }
}

void PhysicsWorld::Impl::sync() {
    squeezeMembers();
    refreshLayerMasks();
    if (membershipDirty || world.structureVersion() != seenStructure) reassign();
    for (Collider::Impl* c : stepColliders) syncColliderState(*c);
    if (refreshUsedLayers()) refreshLayerMasks();
    for (Rigidbody::Impl* b : stepBodies) syncBody(*b);
    for (Collider::Impl* c : stepAlone) syncAlone(*c);
    stepTriggers.clear();
    for (Collider::Impl* c : stepAlone) {
        if (c->inWorld && c->sim.trigger) stepTriggers.push_back(c);
    }
    for (HingeJoint::Impl* j : stepJoints) syncJoint(*j);
    for (RaycastVehicle::Impl* v : vehicles) syncVehicle(*v);
}

bool PhysicsWorld::Impl::refreshUsedLayers() {
    std::uint32_t used = 0;
    for (const Collider::Impl* c : stepColliders) {
        if (c->place != Collider::Impl::Place::Out) used |= 1u << c->layer;
    }
    std::uint32_t fresh = used & ~usedLayers;
    usedLayers |= used;
    return fresh != 0;
}

// Who owns which collider, and what takes part at all. Runs when the tree changed
// (parents, components) or a body, collider or trigger flag was switched.
void PhysicsWorld::Impl::reassign() {
    seenStructure = world.structureVersion();
    membershipDirty = false;
    for (Rigidbody::Impl* b : bodies) {
        GameObject& o = b->owner.gameObject();
        b->live = b->owner.isActiveAndEnabled();
        b->depth = depthOf(o);
        Rigidbody* above = o.parent() ? o.parent()->getComponentInParent<Rigidbody>() : nullptr;
        b->parentBody = above ? above->impl() : nullptr;
    }
    using Place = Collider::Impl::Place;
    for (Collider::Impl* c : colliders) {
        Collider& col = c->owner;
        Rigidbody* rb = col.attachedRigidbody();
        Rigidbody::Impl* b = rb ? rb->impl() : nullptr;
        // A disabled body takes its colliders out with it rather than leaving them as
        // scenery frozen in the air.
        bool live = col.isActiveAndEnabled() && (!b || b->live);
        Place want = !live ? Place::Out : (b && !col.isTrigger()) ? Place::InBody : Place::Alone;
        Rigidbody::Impl* wantBody = live ? b : nullptr;
        if (want == c->place && wantBody == c->body && col.isTrigger() == c->triggerBuilt) continue;
        c->leave();
        if (want == Place::Out) continue;
        c->place = want;
        c->body = wantBody;
        c->triggerBuilt = col.isTrigger();
        c->layer = col.gameObject().layer();
        if (c->mesh) {
            c->meshFilter = col.gameObject().getComponent<MeshFilter>();
            c->shapeDirty = true;  // triangles or hull depends on where it goes
        }
        if (want == Place::InBody) {
            wantBody->colliders.push_back(c);
            wantBody->shapeDirty = true;
        } else {
            if (wantBody) wantBody->riders.push_back(c);
            c->readd = true;
            c->poseKnown = false;
        }
    }
    std::stable_sort(
        bodies.begin(), bodies.end(),
        [](const Rigidbody::Impl* a, const Rigidbody::Impl* b) { return a->depth < b->depth; });
    for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;

    stepBodies.clear();
    for (Rigidbody::Impl* b : bodies) {
        if (b->live || b->inWorld) stepBodies.push_back(b);
    }
    stepColliders.clear();
    stepAlone.clear();
    for (Collider::Impl* c : colliders) {
        if (c->place != Place::Out) stepColliders.push_back(c);
        if (c->place == Place::Alone) stepAlone.push_back(c);
    }
    stepJoints.clear();
    for (HingeJoint::Impl* j : joints) {
        Rigidbody* own = j->owner.gameObject().getComponent<Rigidbody>();
        Rigidbody* other = j->owner.connectedBody();
        j->own = own ? own->impl() : nullptr;
        j->other = other && other != own ? other->impl() : nullptr;
        j->bodiesAt = seenStructure;
        if ((j->own && j->own->live) || j->constraint) stepJoints.push_back(j);
    }
}

// Layer, scale and mesh changes of one collider; part offsets that the game moved.
void PhysicsWorld::Impl::syncColliderState(Collider::Impl& c) {
    using Place = Collider::Impl::Place;
    if (c.place == Place::Out) return;
    GameObject& o = c.owner.gameObject();
    if (o.layer() != c.layer) {
        c.layer = o.layer();
        if (c.place == Place::InBody) {
            c.body->readd = true;
        } else {
            c.readd = true;
        }
    }
    if (o.transform().lossyScale() != c.builtScale) c.shapeDirty = true;
    if (c.mesh) {
        MeshFilter* filter = c.meshFilter.get();
        std::uint64_t version = filter ? filter->baseVersion() : 0;
        if (version != c.builtMeshVersion || c.mesh->convex() != c.builtConvex) c.shapeDirty = true;
    }
    if (c.shapeDirty) {
        if (c.place == Place::InBody) {
            c.body->unbuild();  // frees the compound before the old shape goes
        } else {
            c.removeAlone();
        }
        c.buildShape();
        return;
    }
    if (c.place == Place::InBody && c.body->compound && &o != &c.body->owner.gameObject() &&
        !c.body->shapeDirty) {
        btTransform before = c.offset;
        const btTransform& offset = offsetOf(c, c.body->owner.gameObject());
        if (!(offset == before)) {
            auto it = std::find(c.body->parts.begin(), c.body->parts.end(), &c);
            if (it != c.body->parts.end()) {
                c.body->compound->updateChildTransform(static_cast<int>(it - c.body->parts.begin()),
                                                       c.body->fromObject(offset));
                // A resting body's bounds are not refreshed by the step.
                if (c.body->inWorld) dynamics.updateSingleAabb(c.body->body.get());
            }
        }
    }
}

void PhysicsWorld::Impl::rebuildBodyShape(Rigidbody::Impl& b) {
    b.unbuild();
    const GameObject& bodyObject = b.owner.gameObject();
    for (Collider::Impl* c : b.colliders) {
        if (c->shapeDirty) c->buildShape();
        if (!c->shape) continue;
        offsetOf(*c, bodyObject);
        b.parts.push_back(c);
    }
    btCollisionShape* shape = b.body->getCollisionShape();  // the empty shape after unbuild
    btTransform placedAt = b.objectPose();  // about the centre of mass it was built with
    btVector3 com = toBt(b.owner.centerOfMass() * bodyObject.transform().lossyScale());
    if (!std::isfinite(com.length2())) com.setZero();
    if (com != b.com) {
        b.com = com;
        // The same object pose about the new centre (the transform stays where it is).
        if (b.placed) {
            btTransform t = placedAt;
            t.setOrigin(t(com));
            b.body->setWorldTransform(t);
            b.body->setInterpolationWorldTransform(t);
        }
    }
    if (b.parts.size() == 1 && &b.parts[0]->owner.gameObject() == &bodyObject &&
        isIdentity(b.parts[0]->offset) && b.com.isZero()) {
        shape = b.parts[0]->shape.get();  // one centred collider: no compound needed
    } else if (!b.parts.empty()) {
        b.compound =
            std::make_unique<btCompoundShape>(b.parts.size() > 4, static_cast<int>(b.parts.size()));
        for (Collider::Impl* c : b.parts) {
            b.compound->addChildShape(b.fromObject(c->offset), c->shape.get());
        }
        shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);
    joinLayers(b.sim, b.parts);
    b.shapeDirty = false;
    b.propsDirty = true;  // the inertia follows the shape
}

void PhysicsWorld::Impl::syncBody(Rigidbody::Impl& b) {
    if (!b.live) {
        b.removeFromWorld();
        b.placed = false;
        return;
    }
    if (b.shapeDirty) rebuildBodyShape(b);
    if (b.propsDirty) b.applyProps();
    if (b.readd) {
        joinLayers(b.sim, b.parts);
        b.removeFromWorld();
        b.readd = false;
    }
    Transform& t = b.owner.transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (!b.inWorld) {
        bool arriving = !b.placed;
        if (arriving) {
            b.teleport(p, q);
            b.placed = true;
        }
        dynamics.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                              btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        if (arriving && b.owner.sleepAtStart() && !b.kinematic() && b.keepAwake == 0 &&
            b.pendingDv == Vec3(0) && b.pendingDw == Vec3(0) && b.pendingAngImpulse == Vec3(0) &&
            b.body->getLinearVelocity().isZero() && b.body->getAngularVelocity().isZero()) {
            b.body->setActivationState(ISLAND_SLEEPING);
        }
    }
    if (p == b.seenPosition && q == b.seenRotation) {
        if (b.kinematic()) b.kinPoseClock = poseClock;  // still there as of this frame
        return;
    }
    if (b.kinematic()) {
        b.moveKinematic(p, q, poseClock);  // travels there during the step
    } else {
        b.teleport(p, q);  // moved by the game: a teleport, velocity kept
    }
}

void PhysicsWorld::Impl::syncAlone(Collider::Impl& c) {
    if (c.place != Collider::Impl::Place::Alone) return;
    if (!c.shape) {
        c.removeAlone();
        return;
    }
    SimObject want;
    want.collider = &c;
    want.body = c.body;
    want.owner = c.body ? packId(c.body->owner.id()) : packId(c.owner.gameObject().id());
    want.layers = 1u << c.layer;
    want.collidesWith = masks[static_cast<std::size_t>(c.layer)];
    want.dynamic = c.body && !c.body->kinematic();
    want.trigger = c.owner.isTrigger();
    want.order = c.sim.order;
    bool changed = want.body != c.sim.body || want.owner != c.sim.owner ||
                   want.layers != c.sim.layers || want.collidesWith != c.sim.collidesWith ||
                   want.dynamic != c.sim.dynamic || want.trigger != c.sim.trigger;
    if (changed || c.readd) {
        c.removeAlone();
        c.sim = want;
        c.readd = false;
    }
    btTransform pose;
    if (c.body) {
        pose = c.body->objectPose() * offsetOf(c, c.body->owner.gameObject());
    } else {
        Transform& t = c.owner.transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (c.inWorld && c.poseKnown && p == c.seenPosition && q == c.seenRotation) return;
        c.seenPosition = p;
        c.seenRotation = q;
        c.poseKnown = true;
        pose = toBt(p, q) * partOffset(c, c.owner.gameObject());
    }
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c.sim);
    }
    if (!c.inWorld) {
        int flags =
            c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.sim.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(pose);
        c.object->setInterpolationWorldTransform(pose);
        // A trigger riding on a body keeps looking even while its body rests; scenery
        // counts as asleep, so resting bodies on it cost nothing until they wake.
        c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        dynamics.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        c.inWorld = true;
        return;
    }
    c.object->setWorldTransform(pose);
    dynamics.updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::syncJoint(HingeJoint::Impl& j) {
    HingeJoint& h = j.owner;
    if (j.bodiesAt != seenStructure || j.rebuild) {
        Rigidbody* own = h.gameObject().getComponent<Rigidbody>();
        Rigidbody* other = h.connectedBody();
        j.own = own ? own->impl() : nullptr;
        j.other = other && other != own ? other->impl() : nullptr;
        j.bodiesAt = seenStructure;
    }
    Rigidbody::Impl* a = j.own;
    Rigidbody::Impl* b = j.other;
    bool ready = !h.broken() && h.isActiveAndEnabled() && a && a->inWorld && (!b || b->inWorld);
    if (j.constraint && (!ready || j.rebuild || a != j.bodyA || b != j.bodyB))
        j.destroyConstraint();
    if (!j.constraint) {
        if (ready) j.build(*a, b);
        return;
    }
    if (j.limitsDirty) j.applyLimits();
}

void PhysicsWorld::Impl::syncVehicle(RaycastVehicle::Impl& v) {
    if (!v.chassis || !v.vehicle) return;
    // The wheels hang from the chassis frame, which moved with the centre of mass.
    if (v.chassis->com != v.wheelsCom) {
        for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
            v.vehicle->getWheelInfo(i).m_chassisConnectionPointCS -= v.chassis->com - v.wheelsCom;
        }
        v.wheelsCom = v.chassis->com;
    }
    bool want = v.chassis->inWorld;
    if (want && !v.inWorld) {
        dynamics.addAction(v.vehicle.get());
        v.inWorld = true;
    } else if (!want && v.inWorld) {
        dynamics.removeAction(v.vehicle.get());
        v.inWorld = false;
    }
    if (v.inWorld) v.wakeWhenDriven();
}

namespace {

// What a hinged body hangs from, through its own hinges and those of the bodies it
// hangs from: the first body held by no hinge of its own (the car a door hangs on, a
// prop), or none for a chain hung from the world. `held` says whether the body hangs
// on a hinge of its own at all.
const Rigidbody::Impl* carrier(const Rigidbody::Impl& b, bool& held) {
    held = false;
    const Rigidbody::Impl* at = &b;
    for (int depth = 0; depth < 64; ++depth) {  // hinges may close a loop
        const HingeJoint::Impl* own = nullptr;
        for (const HingeJoint::Impl* j : at->hinges) {
            if (j->bodyA == at && j->constraint) {
                own = j;
                break;
            }
        }
        if (!own) return at == &b ? nullptr : at;
        held = true;
        if (!own->bodyB) return nullptr;
        at = own->bodyB;
    }
    return nullptr;
}

}  // namespace

// Angular drag. A free body turns about its centre and only its spin slows. A body on
// a hinge swings about the pivot, and its swing is carried as much by the speed of its
// centre as by its spin: slowing only the spin leaves the swing's momentum to the
// joint, which hands the spin straight back, and a chain would swing for ever. So a
// hinged body's whole motion relative to what its hinges hang from (the world, or a
// prop moved by the game) slows. Links of one chain slow alike and their joints stay
// as they were. A part hanging from a moving body of the simulation (a car's door) keeps
// the plain spin drag: how a car and its loose parts handle stays as tuned.
void PhysicsWorld::Impl::applyAngularDrag(const Rigidbody::Impl& b, float keep, btVector3& v,
                                          btVector3& w) const {
    bool held = false;
    const Rigidbody::Impl* root = carrier(b, held);
    if (!held || (root && !root->kinematic())) {
        w *= keep;
        return;
    }
    btVector3 rootV(0, 0, 0), rootW(0, 0, 0);
    if (root) {
        const btRigidBody& r = *root->body;
        rootW = r.getAngularVelocity();
        rootV = r.getVelocityInLocalPoint(b.body->getCenterOfMassPosition() -
                                          r.getCenterOfMassPosition());
    }
    v = rootV + (v - rootV) * keep;
    w = rootW + (w - rootW) * keep;
}

void PhysicsWorld::Impl::beforeStep() {
    for (Rigidbody::Impl* b : stepBodies) {
        bool pushed =
            b->pendingDv != Vec3(0) || b->pendingDw != Vec3(0) || b->pendingAngImpulse != Vec3(0);
        if (!b->inWorld || b->kinematic()) {
            if (pushed) b->pendingDv = b->pendingDw = b->pendingAngImpulse = Vec3(0);
            continue;
        }
        btRigidBody& body = *b->body;
        if (pushed) body.activate(true);
        if (!body.isActive()) continue;
        btVector3 v = body.getLinearVelocity();
        btVector3 w = body.getAngularVelocity();
        // The game's drag: a share of the velocity per step, never past a standstill.
        float drag = b->owner.drag();
        float angularDrag = b->owner.angularDrag();
        if (drag > 0) v *= std::max(0.0f, 1.0f - drag * kStep);
        if (angularDrag > 0) applyAngularDrag(*b, std::max(0.0f, 1.0f - angularDrag * kStep), v, w);
        if (pushed) {
            v += toBt(b->pendingDv);
            w += toBt(b->pendingDw) + body.getInvInertiaTensorWorld() * toBt(b->pendingAngImpulse);
            b->pendingDv = b->pendingDw = b->pendingAngImpulse = Vec3(0);
        }
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
        b->preLinear = v;
        b->preAngular = w;
    }
}

void PhysicsWorld::Impl::writeBack() {
    // Parents first: a child body's local pose is worked out against its parent's new one.
    for (Rigidbody::Impl* b : stepBodies) {
        b->wrote = false;
        if (!b->inWorld || b->kinematic()) continue;
        // A resting body under a moving one (a wheel that came off, still parented to
        // the car) is written too, or the transform would carry it along.
        bool carried = b->parentBody && b->parentBody->wrote;
        if (!b->body->isActive() && !carried) {
            b->prevPosition = b->currPosition;
            b->prevRotation = b->currRotation;
            continue;
        }
        b->wrote = true;
        btTransform pose = b->objectPose();
        Vec3 p = fromBt(pose.getOrigin());
        Quat q = fromBt(pose.getRotation());
        Transform& t = b->owner.transform();
        t.setPosition(p);
        t.setRotation(q);
        // What the transform reads back, so an untouched transform never looks moved.
        b->seenPosition = t.position();
        b->seenRotation = t.rotation();
        b->prevPosition = b->currPosition;
        b->prevRotation = b->currRotation;
        b->currPosition = p;
        b->currRotation = q;
    }
}

}  // namespace velmar
