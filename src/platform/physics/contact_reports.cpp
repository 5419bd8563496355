// Contact reports: which pairs started touching this step, which triggers were entered
// or left, which joints broke; gathered into arrays after the step and handed to the
// ContactReceiver behaviours one at a time. Reports name everything by id, so a
// handler that deactivates, destroys or reparents objects never leaves a later report
// holding a freed pointer: it finds the object gone or switched off and skips it.
//
// Trigger exits when a collider leaves while inside (disabled, deactivated or
// destroyed): the exit is told at once, while that collider still exists, so a
// receiver that counts what is inside never loses track.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

// Closer than this counts as touching; Bullet keeps contacts a little beyond that.
constexpr btScalar kTouchDistance = 0.001f;

using PairKey = PhysicsWorld::Impl::PairKey;
using Side = PhysicsWorld::Impl::Side;
using Report = PhysicsWorld::Impl::Report;
using ReportKind = PhysicsWorld::Impl::ReportKind;

PairKey ordered(std::uint64_t a, std::uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

template <class T>
T* resolve(ObjectId id) {
    return id.empty() ? nullptr : dynamic_cast<T*>(resolveObject(id));
}

// Who hears about a collider: a trigger tells its own object, any other collider the
// object of its body (its own object when it has none).
Side colliderSide(const Collider& c) {
    Side s;
    s.collider = c.id();
    Rigidbody* rb = c.attachedRigidbody();
    if (rb) s.body = rb->id();
    s.object = c.isTrigger() || !rb ? c.gameObject().id() : rb->gameObject().id();
    return s;
}

// Still in the game: the collider and its body enabled on active objects.
bool sideLive(const Side& s) {
    auto* c = resolve<Collider>(s.collider);
    if (!c || !c->isActiveAndEnabled()) return false;
    if (s.body.empty()) return true;
    auto* rb = resolve<Rigidbody>(s.body);
    return rb && rb->isActiveAndEnabled();
}

bool sideExists(const Side& s) {
    return resolve<Collider>(s.collider) != nullptr;
}

// Calls `tell` on each enabled ContactReceiver behaviour of the object, while `valid`
// holds: an earlier handler may have switched off either side.
template <class Valid, class Tell>
void forEachReceiver(ObjectId objectId, const Valid& valid, const Tell& tell) {
    auto* object = resolve<GameObject>(objectId);
    if (!object) return;
    std::vector<Handle<Behaviour>> receivers;  // stays empty (no allocation) without any
    for (const auto& c : object->components()) {
        if (dynamic_cast<ContactReceiver*>(c.get())) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
        }
    }
    Handle<GameObject> self(object);
    for (const auto& h : receivers) {
        Behaviour* b = h.get();
        if (!self || !b || !b->isActiveAndEnabled() || !self->activeInHierarchy()) continue;
        if (!valid()) return;
        tell(*dynamic_cast<ContactReceiver*>(b));
    }
}

}  // namespace

float PhysicsWorld::Impl::approachSpeed(const SimObject& a, const SimObject& b,
                                        const btVector3& point) const {
    auto velocityAt = [&point](const SimObject& s) {
        if (!s.body) return btVector3(0, 0, 0);
        const btRigidBody& body = *s.body->body;
        btVector3 r = point - body.getWorldTransform().getOrigin();
        // Dynamic bodies: the velocity going into the step, before the solver stopped them.
        if (s.dynamic) return s.body->preLinear + s.body->preAngular.cross(r);
        return body.getLinearVelocity() + body.getAngularVelocity().cross(r);
    };
    return (velocityAt(a) - velocityAt(b)).length();
}

// After each substep. A pair is new when it did not touch during the last step; it is
// reported at the substep it first touched in, with the speeds going into that substep.
void PhysicsWorld::Impl::gatherTouches() {
    samples.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        int touch = -1;
        for (int k = 0; k < count && touch < 0; ++k) {
            if (m->getContactPoint(k).getDistance() < kTouchDistance) touch = k;
        }
        if (touch < 0) continue;
        const auto* a = static_cast<const SimObject*>(m->getBody0()->getUserPointer());
        const auto* b = static_cast<const SimObject*>(m->getBody1()->getUserPointer());
        if (!a || !b) continue;
        if (a->trigger || b->trigger) {
            const btManifoldPoint& p = m->getContactPoint(touch);
            Collider::Impl* ca = partOf(*a, p.m_index0);
            Collider::Impl* cb = partOf(*b, p.m_index1);
            if (ca && cb) {
                triggerNow.push_back(
                    TriggerTouch{ordered(packId(ca->owner.id()), packId(cb->owner.id())),
                                 ordered(ca->sim.order, cb->sim.order)});
            }
            continue;
        }
        samples.push_back(
            TouchSample{ordered(a->owner, b->owner), ordered(a->order, b->order), m, touch});
    }

    // In join order, not id order: ids depend on what else the process made before.
    // Samples of one owner pair may still be apart (an object's lone colliders); the
    // touching and reported lists keep such a pair to one report.
    std::sort(samples.begin(), samples.end(),
              [](const TouchSample& x, const TouchSample& y) { return x.rank < y.rank; });
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const TouchSample& s = samples[i];
        if (i > 0 && samples[i - 1].key == s.key) continue;
        touchingNext.push_back(s.key);
        if (std::binary_search(touching.begin(), touching.end(), s.key)) continue;
        if (std::find(reportedNow.begin(), reportedNow.end(), s.key) != reportedNow.end()) continue;
        const btManifoldPoint& p = s.manifold->getContactPoint(s.point);
        const auto* a = static_cast<const SimObject*>(s.manifold->getBody0()->getUserPointer());
        const auto* b = static_cast<const SimObject*>(s.manifold->getBody1()->getUserPointer());
        Collider::Impl* ca = partOf(*a, p.m_index0);
        Collider::Impl* cb = partOf(*b, p.m_index1);
        if (!ca || !cb) continue;
        reportedNow.push_back(s.key);
        Report r;
        r.kind = ReportKind::Collision;
        r.side[0] = colliderSide(ca->owner);
        r.side[1] = colliderSide(cb->owner);
        r.point = fromBt(p.getPositionWorldOnB());
        r.normal = fromBt(p.m_normalWorldOnB);  // from body 1 towards body 0
        r.speed = approachSpeed(*a, *b, p.getPositionWorldOnB());
        r.rank = s.rank;
        reports.push_back(r);
    }
}

// After the step: the pairs that touched in any of its substeps count as touching, so
// a pair that bounced apart within one step is not reported again at the next touch.
void PhysicsWorld::Impl::finishContacts() {
    std::sort(touchingNext.begin(), touchingNext.end());
    touchingNext.erase(std::unique(touchingNext.begin(), touchingNext.end()), touchingNext.end());
    std::swap(touching, touchingNext);
    touchingNext.clear();
    reportedNow.clear();

    // Triggers: pairs of colliders, kept (by id, to merge) with whether their entry was
    // told; the entries and exits are told in join order.
    auto byKey = [](const TriggerTouch& x, const TriggerTouch& y) { return x.key < y.key; };
    auto sameKey = [](const TriggerTouch& x, const TriggerTouch& y) { return x.key == y.key; };
    std::sort(triggerNow.begin(), triggerNow.end(), byKey);
    triggerNow.erase(std::unique(triggerNow.begin(), triggerNow.end(), sameKey), triggerNow.end());
    triggerNext.clear();
    const std::size_t firstTrigger = reports.size();
    auto queue = [this](ReportKind kind, const PairKey& key, const PairKey& rank) {
        auto* ca = resolve<Collider>(unpackId(key.a));
        auto* cb = resolve<Collider>(unpackId(key.b));
        if (!ca || !cb) return;
        Report r;
        r.kind = kind;
        r.side[0] = colliderSide(*ca);
        r.side[1] = colliderSide(*cb);
        r.trigger = key;
        r.rank = rank;
        reports.push_back(r);
    };
    std::size_t i = 0, j = 0;
    while (i < triggerNow.size() || j < triggerPairs.size()) {
        if (j == triggerPairs.size() ||
            (i < triggerNow.size() && triggerNow[i].key < triggerPairs[j].key)) {
            triggerNext.push_back(TriggerPair{triggerNow[i].key, triggerNow[i].rank, false});
            queue(ReportKind::TriggerEnter, triggerNow[i].key, triggerNow[i].rank);
            ++i;
        } else if (i == triggerNow.size() || triggerPairs[j].key < triggerNow[i].key) {
            if (triggerPairs[j].announced) {
                queue(ReportKind::TriggerExit, triggerPairs[j].key, triggerPairs[j].rank);
            }
            ++j;
        } else {
            triggerNext.push_back(triggerPairs[j]);
            ++i;
            ++j;
        }
    }
    std::swap(triggerPairs, triggerNext);
    triggerNow.clear();
    std::stable_sort(reports.begin() + static_cast<std::ptrdiff_t>(firstTrigger), reports.end(),
                     [](const Report& x, const Report& y) { return x.rank < y.rank; });
}

void PhysicsWorld::Impl::gatherJointBreaks() {
    for (HingeJoint::Impl* j : stepJoints) {  // every joint that holds a constraint
        if (!j->constraint || j->constraint->isEnabled()) continue;
        // Bullet switches a joint off when one of its rows needed more than the
        // threshold; the impulse it keeps is the last row's, so never below the limit.
        float impulse = std::max(std::abs(j->constraint->getAppliedImpulse()), j->threshold);
        float force = impulse / j->stepLength;
        j->markBroken(force);
        Report r;
        r.kind = ReportKind::JointBreak;
        r.side[0].object = j->owner.gameObject().id();
        r.force = force;
        reports.push_back(r);
    }
}

void PhysicsWorld::Impl::deliver() {
    // Handlers cannot start a step (it is refused while one runs), so the list only
    // grows from here by nobody; immediate trigger exits bypass it.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        Report r = reports[i];
        deliverOne(r);
    }
    reports.clear();
}

void PhysicsWorld::Impl::deliverOne(const Report& r) {
    switch (r.kind) {
        case ReportKind::JointBreak:
            forEachReceiver(
                r.side[0].object, [] { return true; },
                [&](ContactReceiver& cr) { cr.onJointBreak(r.force); });
            return;
        case ReportKind::Collision:
            for (int s = 0; s < 2; ++s) {
                const Side& other = r.side[1 - s];
                auto bothLive = [&] { return sideLive(r.side[0]) && sideLive(r.side[1]); };
                forEachReceiver(r.side[s].object, bothLive, [&](ContactReceiver& cr) {
                    Collision c;
                    c.collider = resolve<Collider>(other.collider);
                    c.rigidbody = resolve<Rigidbody>(other.body);
                    c.gameObject = resolve<GameObject>(other.object);
                    c.relativeSpeed = r.speed;
                    c.point = r.point;
                    c.normal = s == 0 ? r.normal : -r.normal;
                    cr.onCollisionEnter(c);
                });
            }
            return;
        case ReportKind::TriggerEnter: {
            auto it =
                std::lower_bound(triggerPairs.begin(), triggerPairs.end(), r.trigger,
                                 [](const TriggerPair& p, const PairKey& k) { return p.key < k; });
            // Gone already: one side left the game before its entry could be told.
            if (it == triggerPairs.end() || !(it->key == r.trigger)) return;
            it->announced = true;
            for (int s = 0; s < 2; ++s) {
                const Side& other = r.side[1 - s];
                auto bothLive = [&] { return sideLive(r.side[0]) && sideLive(r.side[1]); };
                forEachReceiver(r.side[s].object, bothLive, [&](ContactReceiver& cr) {
                    if (auto* c = resolve<Collider>(other.collider)) cr.onTriggerEnter(*c);
                });
            }
            return;
        }
        case ReportKind::TriggerExit:
            for (int s = 0; s < 2; ++s) {
                const Side& other = r.side[1 - s];
                auto bothExist = [&] { return sideExists(r.side[0]) && sideExists(r.side[1]); };
                forEachReceiver(r.side[s].object, bothExist, [&](ContactReceiver& cr) {
                    if (auto* c = resolve<Collider>(other.collider)) cr.onTriggerExit(*c);
                });
            }
            return;
    }
}

void PhysicsWorld::Impl::colliderLeaving(Collider::Impl& c, bool tellReceivers) {
    std::uint64_t id = packId(c.owner.id());
    std::vector<TriggerPair> told;
    std::erase_if(triggerPairs, [&](const TriggerPair& p) {
        if (p.key.a != id && p.key.b != id) return false;
        if (p.announced) told.push_back(p);
        return true;
    });
    if (!tellReceivers) return;
    std::sort(told.begin(), told.end(),
              [](const TriggerPair& x, const TriggerPair& y) { return x.rank < y.rank; });
    for (const TriggerPair& pair : told) {
        const PairKey& key = pair.key;
        auto* ca = resolve<Collider>(unpackId(key.a));
        auto* cb = resolve<Collider>(unpackId(key.b));
        if (!ca || !cb) continue;
        Report r;
        r.kind = ReportKind::TriggerExit;
        r.side[0] = colliderSide(*ca);
        r.side[1] = colliderSide(*cb);
        r.trigger = key;
        deliverOne(r);
    }
}

}  // namespace velmar
