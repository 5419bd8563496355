// Physics step cost on a crash-level-sized world: a 1200 kg car on four ray-cast
// wheels driving into a wall of 100 blocks, 100 scattered boxes, 10 hinged panels and
// a hanging chain of 10 links, on a static ground, stepped at 50 Hz. The same content
// is also built as a bare Bullet world by hand; both are stepped in turn in one run, so
// the ratio ours/bare shows what the game's layer adds on top of Bullet (scene sync,
// drag, pose write-back, contact and trigger bookkeeping).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_vehicle.h"
#include "platform/physics/rigidbody.h"

// Counts the game's own heap allocations (Bullet allocates through malloc), to show
// the steady-state step allocates nothing.
namespace {
std::size_t gAllocations = 0;
}  // namespace

// GCC sees free() paired with this operator new and cannot tell they are one pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace velmar {
namespace {

// ---- the content, shared by both worlds ----------------------------------------------

struct BoxSpec {
    Vec3 position;
    Vec3 size;
    float mass;
};

struct HingeSpec {
    int body;       // index into the boxes
    int connected;  // index into the boxes, -1 for the world
    Vec3 axis;
    Vec3 anchor;  // in the body's local space
};

struct Content {
    std::vector<BoxSpec> boxes;
    std::vector<HingeSpec> hinges;
    Vec3 carPosition{0, 1, -25};
    Vec3 carSize{2, 0.6f, 4};
    float carMass = 1200;
    float engineForce = 3000;
};

Content crashLevel() {
    Content c;
    // A wall of 10 x 10 blocks across the car's path.
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            c.boxes.push_back({{-4.5f + col, 0.25f + row * 0.5f, 0}, {1, 0.5f, 0.5f}, 20});
        }
    }
    // 100 scattered boxes behind it, placed by a fixed sequence.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) & 0x7fff) / 32767.0f;
    };
    for (int i = 0; i < 100; ++i) {
        c.boxes.push_back({{-20 + 40 * next(), 0.25f, 5 + 35 * next()}, Vec3(0.5f), 10});
    }
    // Ten panels hinged to scattered boxes.
    for (int i = 0; i < 10; ++i) {
        int host = 100 + i * 10;
        Vec3 p = c.boxes[static_cast<std::size_t>(host)].position + Vec3(0.3f, 0, 0);
        c.boxes.push_back({p, {0.05f, 0.5f, 0.5f}, 2});
        c.hinges.push_back({static_cast<int>(c.boxes.size()) - 1, host, {0, 1, 0}, {0, 0, 0.25f}});
    }
    // A chain of ten links hanging from a fixed point.
    for (int i = 0; i < 10; ++i) {
        c.boxes.push_back({{12, 7.7f - 0.6f * i, 10}, {0.2f, 0.6f, 0.2f}, 1});
        int self = static_cast<int>(c.boxes.size()) - 1;
        c.hinges.push_back({self, i == 0 ? -1 : self - 1, {1, 0, 0}, {0, 0.3f, 0}});
    }
    return c;
}

const VehicleTuning kTuning{};

std::vector<WheelSetup> wheels() {
    std::vector<WheelSetup> out;
    for (float z : {1.4f, -1.4f}) {
        for (float x : {-0.9f, 0.9f}) {
            WheelSetup w;
            w.connectionPoint = {x, -0.2f, z};
            w.front = z > 0;
            out.push_back(w);
        }
    }
    return out;
}

// ---- ours ---------------------------------------------------------------------------

struct Ours {
    World world;
    std::unique_ptr<RaycastVehicle> vehicle;

    explicit Ours(const Content& c) {
        GameObject* ground = world.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({200, 1, 200});
        std::vector<GameObject*> objects;
        for (const BoxSpec& b : c.boxes) {
            GameObject* o = world.createObject("Box");
            o->transform().setPosition(b.position);
            o->addComponent<BoxCollider>()->setSize(b.size);
            o->addComponent<Rigidbody>()->setMass(b.mass);
            objects.push_back(o);
        }
        for (const HingeSpec& h : c.hinges) {
            auto* joint = objects[static_cast<std::size_t>(h.body)]->addComponent<HingeJoint>();
            joint->setAxis(h.axis);
            joint->setAnchor(h.anchor);
            if (h.connected >= 0) {
                joint->setConnectedBody(
                    objects[static_cast<std::size_t>(h.connected)]->getComponent<Rigidbody>());
            }
        }
        GameObject* car = world.createObject("Car");
        car->transform().setPosition(c.carPosition);
        car->addComponent<BoxCollider>()->setSize(c.carSize);
        auto* chassis = car->addComponent<Rigidbody>();
        chassis->setMass(c.carMass);
        vehicle = std::make_unique<RaycastVehicle>(*chassis, kTuning);
        for (const WheelSetup& w : wheels()) vehicle->addWheel(w);
        for (int i = 2; i < 4; ++i) vehicle->setEngineForce(i, c.engineForce);
    }
    void step() { PhysicsWorld::of(world).step(); }
    int moving() const {
        int n = 0;
        for (Rigidbody* rb : world.findComponents<Rigidbody>())
            n += glm::length(rb->velocity()) > 0.05f;
        return n;
    }
};

// ---- bare Bullet --------------------------------------------------------------------

struct Bare {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;

    // The same box shapes the game builds: half extents, margin inside the box.
    btCollisionShape* box(Vec3 size) {
        btVector3 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
        auto shape = std::make_unique<btBoxShape>(half);
        shape->setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.5f));
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }

    btRigidBody* body(Vec3 position, Vec3 size, float mass) {
        btCollisionShape* shape = box(size);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
        auto b = std::make_unique<btRigidBody>(info);
        // The game's angular drag of 0.05 per second, in Bullet's damping form.
        b->setDamping(0, 1 - std::pow(1 - 0.05f * 0.02f, 50.0f));
        dynamics.addRigidBody(b.get());
        bodies.push_back(std::move(b));
        return bodies.back().get();
    }

    explicit Bare(const Content& c) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        body({0, -0.5f, 0}, {200, 1, 200}, 0);
        std::vector<btRigidBody*> boxes;
        for (const BoxSpec& b : c.boxes) boxes.push_back(body(b.position, b.size, b.mass));
        for (const HingeSpec& h : c.hinges) {
            btRigidBody& a = *boxes[static_cast<std::size_t>(h.body)];
            btVector3 z(h.axis.x, h.axis.y, h.axis.z), x, y;
            btPlaneSpace1(z, x, y);
            btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
            btTransform frameA(basis, btVector3(h.anchor.x, h.anchor.y, h.anchor.z));
            std::unique_ptr<btHingeConstraint> hinge;
            if (h.connected >= 0) {
                btRigidBody& b = *boxes[static_cast<std::size_t>(h.connected)];
                btTransform frameB =
                    b.getWorldTransform().inverse() * a.getWorldTransform() * frameA;
                hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB, false);
            } else {
                hinge = std::make_unique<btHingeConstraint>(a, frameA, false);
            }
            dynamics.addConstraint(hinge.get(), true);
            constraints.push_back(std::move(hinge));
        }
        btRigidBody* chassis = body(c.carPosition, c.carSize, c.carMass);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        tuning.m_suspensionStiffness = kTuning.suspensionStiffness;
        tuning.m_suspensionCompression = kTuning.suspensionCompression;
        tuning.m_suspensionDamping = kTuning.suspensionDamping;
        tuning.m_maxSuspensionTravelCm = kTuning.maxSuspensionTravel * 100;
        tuning.m_frictionSlip = kTuning.frictionSlip;
        tuning.m_maxSuspensionForce = std::max(6000.0f, c.carMass * 9.81f * 2);
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&dynamics);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (const WheelSetup& w : wheels()) {
            btWheelInfo& info = vehicle->addWheel(
                btVector3(w.connectionPoint.x, w.connectionPoint.y, w.connectionPoint.z),
                btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionRestLength, w.radius, tuning,
                w.front);
            info.m_rollInfluence = kTuning.rollInfluence;
        }
        for (int i = 2; i < 4; ++i) vehicle->applyEngineForce(c.engineForce, i);
        dynamics.addAction(vehicle.get());
    }
    ~Bare() {
        dynamics.removeAction(vehicle.get());
        for (auto& h : constraints) dynamics.removeConstraint(h.get());
        for (auto& b : bodies) dynamics.removeRigidBody(b.get());
    }
    void step() { dynamics.stepSimulation(0.02f, 0, 0.02f); }
    int moving() const {
        int n = 0;
        for (const auto& b : bodies) n += b->getLinearVelocity().length() > 0.05f;
        return n;
    }
    float carZ() const { return bodies.back()->getWorldTransform().getOrigin().z(); }
};

// Both worlds stepped in turn, each step timed on its own: the same phases of the
// crash (driving, the hit, blocks flying, settling) for both, and clock or load drift
// shared between them.
void BM_CrashLevelStep(benchmark::State& state) {
    Content content = crashLevel();
    Ours ours(content);
    Bare bare(content);
    for (int i = 0; i < 5; ++i) {  // the first steps build everything on our side
        ours.step();
        bare.step();
    }
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    std::size_t allocations = 0, steps = 0;
    double oursMoving = 0, bareMoving = 0;
    for (auto _ : state) {
        std::size_t before = gAllocations;
        auto t0 = Clock::now();
        ours.step();
        auto t1 = Clock::now();
        allocations += gAllocations - before;
        bare.step();
        auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++steps;
        if (steps % 10 == 0) {  // how busy each world is, outside the timed part
            oursMoving += ours.moving();
            bareMoving += bare.moving();
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    double n = static_cast<double>(steps);
    state.counters["ours_us"] = oursSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["ratio"] = oursSeconds / bareSeconds;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / n;
    state.counters["ours_moving"] = oursMoving / (n / 10);
    state.counters["bare_moving"] = bareMoving / (n / 10);
    state.counters["ours_car_z"] = ours.world.find("Car")->transform().position().z;
    state.counters["bare_car_z"] = bare.carZ();
}
// 1500 steps: 30 s of game time, from the run-up through the crash to the settling.
BENCHMARK(BM_CrashLevelStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
