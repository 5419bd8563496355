#include "platform/physics/contact_islands.h"

#include <new>

#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

// Whether a body's overlapping bounds join islands: it is kept awake, or it is on its
// way somewhere (faster than a body at rest may drift). A piece rocking in place is
// neither, and joins only what it touches.
bool travelling(const btCollisionObject& o) {
    int state = o.getActivationState();
    if (state == DISABLE_DEACTIVATION) return true;
    if (state != ACTIVE_TAG) return false;
    const btRigidBody* body = btRigidBody::upcast(&o);
    return body && body->getLinearVelocity().length2() > kTravelSpeed * kTravelSpeed;
}

}  // namespace

// As Bullet's own: the moving bodies are numbered in the world's order (static and
// kinematic objects keep the tag of -1 the last step gave them) and start alone. Then
// bodies whose bounds overlap join when either of them is travelling, as in Bullet;
// others only when a contact point holds them together. (The world joins those a joint
// or a predicted contact holds afterwards.)
void ContactIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int count = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(count++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1));
    }
    initUnionFind(count);
    auto join = [this](const btCollisionObject* a, const btCollisionObject* b) {
        if (a && b && a->mergesSimulationIslands() && b->mergesSimulationIslands()) {
            getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
        }
    };
    btOverlappingPairCache* pairs = world->getPairCache();
    const btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
    for (int i = 0; i < pairs->getNumOverlappingPairs(); ++i, ++pair) {
        auto* a = static_cast<const btCollisionObject*>(pair->m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(pair->m_pProxy1->m_clientObject);
        if (a && b && (travelling(*a) || travelling(*b))) join(a, b);
    }
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0) join(m->getBody0(), m->getBody1());
    }
}

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The world owns its island manager and frees it as Bullet allocated it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(ContactIslands), 16)) ContactIslands();
}

// As Bullet's, skipping sleeping bodies: their speeds are held at zero, and the pose
// predicted here is made again before a body that wakes moves.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

}  // namespace velmar
