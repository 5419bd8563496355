// PhysicsWorld::contactsOf: what a body touches now, read from the contact manifolds the
// last step left (they stay as they are until the next step).
#include <algorithm>

#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

// Closer than this counts as touching, as for the collision reports.
constexpr btScalar kTouchDistance = 0.001f;

btVector3 velocityAt(const btRigidBody& body, const btVector3& point) {
    btVector3 r = point - body.getWorldTransform().getOrigin();
    return body.getLinearVelocity() + body.getAngularVelocity().cross(r);
}

btVector3 velocityAt(const SimObject& sim, const btVector3& point) {
    if (!sim.body || !sim.body->body) return btVector3(0, 0, 0);  // scenery stands still
    return velocityAt(*sim.body->body, point);
}

}  // namespace

void PhysicsWorld::contactsOf(const Rigidbody& body, std::vector<BodyContact>& out) const {
    out.clear();
    const Rigidbody::Impl* self = body.impl();
    if (!self || !self->body || !self->inWorld) return;
    const btCollisionObject* mine = self->body.get();
    const btCollisionDispatcher& dispatcher = impl_->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const bool first = m->getBody0() == mine;
        if (!first && m->getBody1() != mine) continue;
        const btCollisionObject* theirs = first ? m->getBody1() : m->getBody0();
        const auto* other = static_cast<const SimObject*>(theirs->getUserPointer());
        if (!other || other->trigger) continue;
        int deepest = -1;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btScalar d = m->getContactPoint(k).getDistance();
            if (d < kTouchDistance && (deepest < 0 || d < m->getContactPoint(deepest).getDistance()))
                deepest = k;
        }
        if (deepest < 0) continue;
        const btManifoldPoint& p = m->getContactPoint(deepest);
        Collider::Impl* collider = partOf(*other, first ? p.m_index1 : p.m_index0);
        if (!collider) continue;
        const btVector3 at = first ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
        // Bullet's normal points from body 1 towards body 0.
        const btVector3 normal = first ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
        BodyContact t;
        t.other = &collider->owner;
        t.point = fromBt(at);
        t.normal = fromBt(normal);
        t.relativeVelocity = fromBt(velocityAt(*self->body, at) - velocityAt(*other, at));
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const BodyContact& o) { return o.other == t.other; });
        if (same == out.end()) out.push_back(t);
    }
}

}  // namespace velmar
