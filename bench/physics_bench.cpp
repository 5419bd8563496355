// What the game's physics layer costs on top of Bullet, in a real level: the crash
// scene "Gameplay" loaded for a level (its nested objects, the car on its ray-cast
// wheels, the level's hurdles, joints and triggers), driven by the level's crash route
// to a second before the impact. From there the same level is stepped two ways, in two
// worlds built exactly alike:
//   ours  PhysicsWorld::step(): bringing the simulation in line with the scene, drag,
//         the Bullet step, poses written back to the transforms, wheel states, contact,
//         trigger and joint reports;
//   bare  what a program on bare Bullet must do for the same simulation: the same drag,
//         the triggers that ride on bodies moved along, the step cut into the same
//         substeps (as many as the fastest body needs that Bullet cannot sweep or that
//         nears a trigger, with brakes and joint strengths for the substep's length),
//         broken joints taken out.
// Each step of the stretch (the last second of the run-up, the impact, the wreck) runs
// once in each world, in turns, each timed on its own. The game's behaviours are
// switched off at the start of the stretch in both worlds (the car coasts on into the
// hurdle): what they would do is the game's cost, not the layer's, and they would
// react to ours alone. Before any figure is reported the two worlds must have done the
// same work: every body at the same pose (within 1 mm, and the same rotation); the
// program fails otherwise.
// Reports: ours_us, bare_us (per step), ratio = ours / bare (goal at most 1.10),
// allocs_per_step (the game's own heap allocations in ours), moving (bodies moving at
// the end), pose_gap_m (the largest distance between the two worlds' bodies).
// BM_UnloadPhysicsScene/N: a scene of N physics objects unloaded (below).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/bullet_bridge.h"
#include "support/allocation_count.h"
#include "support/crash_session.h"
#include "support/unload_timing.h"


namespace velmar {
namespace {

using bench::CrashSession;
using bench::Route;
using Clock = std::chrono::steady_clock;

constexpr double kRunUp = 1.0;    // seconds of the stretch before the impact
constexpr int kSteps = 200;       // 4 s of game time: the run-up, the hit, the wreck
constexpr float kSamePlace = 1e-3f;  // m
constexpr float kSameTurn = 1e-5f;   // 1 - |dot| of the two rotations

// Switches off every behaviour that hears contacts (the game's car, its parts, the
// level's props): nothing reacts to the reports of the stretch.
void quiet(World& world) {
    for (Behaviour* b : world.findComponents<Behaviour>(true)) {
        if (dynamic_cast<ContactReceiver*>(b) && b->enabled()) b->setEnabled(false);
    }
    PhysicsWorld::of(world).step();  // the layer takes in what switching off changed
}

// The same level on bare Bullet: the world our layer built, stepped without the layer.
class Bare {
public:
    // Only what takes part, as a program that built just this level would hold it.
    explicit Bare(PhysicsWorld::Impl& w) : w_(w) {
        for (Collider::Impl* c : w_.colliders) {
            if (c->place != Collider::Impl::Place::Alone || !c->body || !c->inWorld) continue;
            riders_.push_back({c->object.get(), c->body->body.get(), c->offset});  // in the body
        }
        for (Rigidbody::Impl* b : w_.bodies) {
            if (b->inWorld) bodies_.push_back(b);
        }
        for (HingeJoint::Impl* j : w_.joints) {
            if (j->constraint) joints_.push_back(j);
        }
    }

    void step() {
        for (const Rider& r : riders_) {
            r.object->setWorldTransform(r.body->getWorldTransform() * r.offset);
            w_.dynamics.updateSingleAabb(r.object);
        }
        for (Rigidbody::Impl* b : bodies_) {
            if (b->kinematic() || !b->body->isActive()) continue;
            btRigidBody& body = *b->body;
            float drag = b->owner.drag(), angularDrag = b->owner.angularDrag();
            btVector3 v = body.getLinearVelocity(), a = body.getAngularVelocity();
            if (drag > 0) v *= std::max(0.0f, 1.0f - drag * kStep);
            // A hinged body's swing slows about its pivot, as the layer slows it.
            if (angularDrag > 0) w_.applyAngularDrag(*b, std::max(0.0f, 1.0f - angularDrag * kStep), v, a);
            body.setLinearVelocity(v);
            body.setAngularVelocity(a);
        }
        // With the drag taken off, by the layer's own rule (the fastest body that Bullet
        // cannot sweep or that nears a trigger): a bare program must cut its steps alike.
        const int substeps = w_.substepCount();
        const float dt = kStep / static_cast<float>(substeps);
        for (int i = 0; i < substeps; ++i) {
            for (RaycastVehicle::Impl* v : w_.vehicles) v->applyBrakes(dt);
            for (HingeJoint::Impl* j : joints_) {
                if (j->constraint && j->stepLength != dt) j->setStepLength(dt);
            }
            w_.dynamics.stepSimulation(dt, 0, dt);
        }
        for (HingeJoint::Impl*& j : joints_) {  // a broken joint leaves the world
            if (!j || !j->constraint || j->constraint->isEnabled()) continue;
            w_.dynamics.removeConstraint(j->constraint.get());
            j = nullptr;
        }
    }

private:
    struct Rider {
        btCollisionObject* object;
        btRigidBody* body;
        btTransform offset;
    };
    PhysicsWorld::Impl& w_;
    std::vector<Rider> riders_;
    std::vector<Rigidbody::Impl*> bodies_;  // those in the simulation
    std::vector<HingeJoint::Impl*> joints_;  // those holding a constraint
};

// The largest distance between the two worlds' bodies; fails when they disagree.
float poseGap(const PhysicsWorld::Impl& ours, const PhysicsWorld::Impl& bare, int step,
              int& moving) {
    if (ours.bodies.size() != bare.bodies.size()) bench::fail("the two worlds hold different bodies");
    float gap = 0;
    moving = 0;
    for (std::size_t i = 0; i < ours.bodies.size(); ++i) {
        const btRigidBody& a = *ours.bodies[i]->body;
        const btRigidBody& b = *bare.bodies[i]->body;
        if (ours.bodies[i]->inWorld != bare.bodies[i]->inWorld)
            bench::fail("a body is in one world only");
        btScalar d = (a.getWorldTransform().getOrigin() - b.getWorldTransform().getOrigin()).length();
        btScalar turn = 1 - std::abs(a.getOrientation().dot(b.getOrientation()));
        if (!(d <= kSamePlace) || !(turn <= kSameTurn)) {
            bench::fail("the two worlds did different work: after step " + std::to_string(step) +
                        " the body of " + ours.bodies[i]->owner.gameObject().path() + " is " +
                        std::to_string(d) + " m apart");
        }
        gap = std::max(gap, static_cast<float>(d));
        moving += a.getLinearVelocity().length() > 0.05f;
    }
    return gap;
}

void BM_LevelStep(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double start = 0;
    {
        CrashSession probe(level, Route::Crash);
        probe.runToImpact();
        start = std::max(0.0, probe.seconds() - kRunUp);
    }
    double oursSeconds = 0, bareSeconds = 0;
    std::size_t allocations = 0, steps = 0;
    float gap = 0;
    int moving = 0;
    for (auto _ : state) {
        CrashSession oursRun(level, Route::Crash);
        oursRun.runUntil(start);
        quiet(oursRun.world());
        CrashSession bareRun(level, Route::Crash);
        bareRun.runUntil(start);
        quiet(bareRun.world());
        PhysicsWorld& ours = PhysicsWorld::of(oursRun.world());
        Bare bare(PhysicsWorld::of(bareRun.world()).impl());
        double iteration = 0;
        for (int i = 0; i < kSteps; ++i) {
            // Turn about who goes first, so neither always finds the caches warm.
            for (int turn = 0; turn < 2; ++turn) {
                bool oursNow = (turn == 0) == (i % 2 == 0);
                std::size_t before = bench::allocationCount();
                auto t0 = Clock::now();
                if (oursNow) {
                    ours.step();
                } else {
                    bare.step();
                }
                double s = std::chrono::duration<double>(Clock::now() - t0).count();
                if (oursNow) {
                    oursSeconds += s;
                    iteration += s;
                    allocations += bench::allocationCount() - before;
                } else {
                    bareSeconds += s;
                }
            }
            ++steps;
            // Checked after every step (untimed), so a failure names where they parted.
            gap = std::max(gap, poseGap(ours.impl(), PhysicsWorld::of(bareRun.world()).impl(), i,
                                        moving));
        }
        state.SetIterationTime(iteration);
    }
    double n = static_cast<double>(steps);
    state.counters["ours_us"] = oursSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["ratio"] = oursSeconds / bareSeconds;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / n;
    state.counters["moving"] = moving;
    state.counters["pose_gap_m"] = gap;
}
// Level 3 (76 hinged links) is the busiest wreck; 1 (a barrier) and 7 come beside it.
BENCHMARK(BM_LevelStep)
    ->Arg(3)
    ->Arg(1)
    ->Arg(7)
    ->ArgName("level")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

// Unloading a scene of N physics objects (a box body on a root object, every other one
// with a hinged child box, and as many lone scenery colliders): the layer's own part
// (the lists, what goes with a body) costs the same per object however many there are;
// what still grows with N is Bullet's own removal from a world that holds the rest (its
// pair cache is searched for each object that leaves it). The BigO line reports the
// fit and "per_object" one object's cost.
void BM_UnloadPhysicsScene(benchmark::State& state) {
    bench::timeUnloads(state, [](World& world, int count) {
        {
            World::BuildScope scope(world);
            for (int i = 0; i < count; ++i) {
                // Apart, so the set-up's broadphase stays local and quick.
                const Vec3 place{float(i % 100) * 3, 1, float(i / 100) * 3};
                GameObject* o = world.createObject("Box");
                o->transform().setPosition(place);
                o->addComponent<BoxCollider>();
                auto* body = o->addComponent<Rigidbody>();
                if (i % 2 == 0) {
                    GameObject* link = world.createObject("Link", o);
                    link->addComponent<BoxCollider>()->setSize(Vec3(0.5f));
                    link->addComponent<Rigidbody>();
                    link->addComponent<HingeJoint>()->setConnectedBody(body);
                }
                scope.add(o);
                GameObject* scenery = world.createObject("Scenery");
                scenery->transform().setPosition(place - Vec3(0, 2, 0));
                scenery->addComponent<BoxCollider>();
                scope.add(scenery);
            }
        }
        world.runFrame(1.0 / 60);  // in the simulation, as a level is when it goes
        PhysicsWorld::of(world).step();
    });
}
BENCHMARK(BM_UnloadPhysicsScene)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
