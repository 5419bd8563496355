// Fast bodies and moving props: nothing passes through anything at the speeds the
// game reaches (a car on nitro, a piece flung off it, a boost pad's launch), a thin
// zone crossed within one step still notices the crossing, and a kinematic prop moved
// by the game pushes with the speed it really moves at, never more.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/physics_test_util.h"
#include "platform/core/time.h"
#include "platform/physics/raycast_vehicle.h"

namespace velmar {
namespace {

using namespace phystest;

constexpr double kFrame = 1.0 / 60;

// A static plate across +Z at z = 10, 4 cm thick.
GameObject* plate(World& world, float thickness = 0.04f) {
    GameObject* p = world.createObject("Plate");
    p->transform().setPosition({0, 0, 10});
    p->addComponent<BoxCollider>()->setSize({20, 20, thickness});
    return p;
}

struct FastCase {
    const char* what;
    Vec3 size;        // of the moving box
    bool twoParts;    // a body of two colliders (no swept sphere for it: substeps only)
    float speed;      // m/s along +Z
    bool thinTarget;  // a 14 cm dynamic link hanging in the way instead of the plate
};

TEST(ContinuousTest, FastBodiesNeverPassThroughThinThings) {
    const FastCase cases[] = {
        {"a small piece at 200 km/h into a plate", Vec3(0.2f), false, 55.6f, false},
        {"a small piece at 720 km/h into a plate", Vec3(0.2f), false, 200, false},
        {"a car-sized body of two parts at 200 km/h", {1.8f, 0.6f, 4}, true, 55.6f, false},
        {"a car-sized body of two parts at 300 km/h", {1.8f, 0.6f, 4}, true, 83.3f, false},
        {"a car-sized body at 200 km/h into a thin link", {1.8f, 0.6f, 4}, true, 55.6f, true},
        // One convex collider: swept by Bullet rather than cut into substeps.
        {"a block at 200 km/h into a thin link", Vec3(0.5f), false, 55.6f, true},
        {"a small piece at 200 km/h into a thin link", Vec3(0.2f), false, 55.6f, true},
    };
    for (const FastCase& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        physics(world).setGravity(Vec3(0));
        GameObject* target = nullptr;
        if (c.thinTarget) {
            target = box(world, "Link", {0, 0, 10}, {1.0f, 0.14f, 0.14f}, 30);
        } else {
            target = plate(world);
        }
        GameObject* body = box(world, "Fast", {0, 0, 0}, c.size, 1000);
        if (c.twoParts) {
            GameObject* top = world.createObject("Top", body);
            top->transform().setLocalPosition({0, c.size.y, 0});
            top->addComponent<BoxCollider>()->setSize(c.size * 0.5f);
        }
        body->getComponent<Rigidbody>()->setVelocity({0, 0, c.speed});
        steps(world, 30);
        float front = body->transform().position().z + c.size.z * 0.5f;
        float far = target->transform().position().z + 0.07f;
        // The plate stops it dead; the link is carried along in front of it.
        EXPECT_LT(front, far + 0.05f) << "the front ended at " << front;
        if (!c.thinTarget) {
            EXPECT_LT(std::abs(body->getComponent<Rigidbody>()->velocity().z), 0.05f * c.speed);
        }
    }
}

TEST(ContinuousTest, AThinZoneCrossedWithinOneStepIsEnteredAndLeft) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* zone = world.createObject("Zone");
    zone->transform().setPosition({0, 0, 5});
    auto* trigger = zone->addComponent<BoxCollider>();
    trigger->setSize({4, 4, 0.1f});
    trigger->setTrigger(true);
    GameObject* car = box(world, "Car", {0, 0, 0}, Vec3(0.5f));
    auto* heard = car->addComponent<Recorder>();
    car->getComponent<Rigidbody>()->setVelocity(
        {0, 0, 90});  // 1.8 m a step: never inside at a step
    steps(world, 20);
    EXPECT_EQ(heard->enters, std::vector<std::string>{"Zone"});
    EXPECT_EQ(heard->exits, std::vector<std::string>{"Zone"});
}

// Moves its object in every frame's update by `velocity` and turns it by `spin`
// (degrees per second about +Y), as the game's props move.
class Mover : public Behaviour {
public:
    Vec3 velocity{0};
    float spin = 0;

protected:
    void update() override {
        float dt = time().deltaTime();
        transform().translate(velocity * dt, Space::World);
        transform().rotate({0, 1, 0}, spin * dt, Space::World);
    }
};

TEST(ContinuousTest, AKinematicPropPushesWithTheSpeedItReallyMoves) {
    struct Prop {
        const char* what;
        Vec3 velocity;
        float spin;          // degrees per second
        float fastestPoint;  // m/s: the speed of the prop's fastest point
    };
    const Prop props[] = {
        {"a paddle sliding at 3 m/s", {3, 0, 0}, 0, 3},
        // A 6 m arm turning at 120 degrees a second, as the fans turn: 6.3 m/s at its tip.
        {"an arm turning like a fan", {0, 0, 0}, 120, 3 * 2.0944f},
    };
    for (const Prop& p : props) {
        SCOPED_TRACE(p.what);
        World world;
        physics(world).setGravity(Vec3(0));
        GameObject* prop = world.createObject("Prop");
        prop->transform().setPosition({0, 0, 0});
        prop->addComponent<BoxCollider>()->setSize(p.spin > 0 ? Vec3(6, 1, 0.4f)
                                                              : Vec3(0.4f, 1, 3));
        prop->addComponent<Rigidbody>()->setKinematic(true);
        prop->addComponent<Mover>()->velocity = p.velocity;
        prop->getComponent<Mover>()->spin = p.spin;
        // A light box just in the prop's way: off the arm's middle, or ahead of the paddle.
        GameObject* target =
            box(world, "Target", p.spin > 0 ? Vec3(2.5f, 0, -0.75f) : Vec3(1, 0, 0), Vec3(0.5f), 5);
        auto* rb = target->getComponent<Rigidbody>();
        float fastest = 0;
        for (int i = 0; i < 90; ++i) {
            world.runFrame(kFrame);
            fastest = std::max(fastest, glm::length(rb->velocity()));
        }
        EXPECT_GT(fastest, 0.5f * p.fastestPoint) << "the prop pushed the box";
        EXPECT_LT(fastest, 1.1f * p.fastestPoint) << "the box got more speed than the prop had";
    }
}

TEST(ContinuousTest, AKinematicPropPlacedElsewhereFlingsNothing) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* prop = world.createObject("Prop");
    prop->transform().setPosition({-20, 0, 0});
    prop->addComponent<BoxCollider>()->setSize(Vec3(2));
    prop->addComponent<Rigidbody>()->setKinematic(true);
    GameObject* target = box(world, "Target", {0, 0, 0}, Vec3(1), 5);
    for (int i = 0; i < 5; ++i) world.runFrame(kFrame);
    prop->transform().setPosition({1.3f, 0, 0});  // set down past it, overlapping its side
    for (int i = 0; i < 30; ++i) world.runFrame(kFrame);
    // Pushed out of the way, not swept through and launched at the 1000 m/s the jump
    // would make.
    EXPECT_LT(glm::length(target->getComponent<Rigidbody>()->velocity()), 2.0f);
}

// Substeps cut a fast car's step into pieces; its brakes must stop it just as hard.
TEST(ContinuousTest, BrakesStopAFastCarAsHardAsASlowOne) {
    float stopped[2] = {0, 0};
    const float speeds[2] = {10, 40};  // below and well above the substep threshold
    for (int k = 0; k < 2; ++k) {
        World world;
        GameObject* road = world.createObject("Road");  // long enough to stop on from 40 m/s
        road->transform().setPosition({0, -0.5f, 150});
        road->addComponent<BoxCollider>()->setSize({20, 1, 400});
        GameObject* car = box(world, "Car", {0, 0.9f, 0}, {2, 0.6f, 4}, 1200);
        auto* body = car->getComponent<Rigidbody>();
        RaycastVehicle vehicle(*body, VehicleTuning{});
        for (float z : {1.4f, -1.4f}) {
            for (float x : {-0.9f, 0.9f}) {
                WheelSetup w;
                w.connectionPoint = {x, -0.2f, z};
                w.front = z > 0;
                vehicle.addWheel(w);
            }
        }
        steps(world, 50);  // settle on the springs
        body->setVelocity({0, 0, speeds[k]});
        for (int i = 0; i < 4; ++i) vehicle.setBrake(i, 1500);
        float start = car->transform().position().z;
        for (int i = 0; i < 600 && body->velocity().z > 0.05f; ++i) steps(world, 1);
        stopped[k] = car->transform().position().z - start;
    }
    // The same deceleration: the distance grows with the square of the speed.
    float ratio = stopped[1] / stopped[0];
    EXPECT_NEAR(ratio, 16, 3) << stopped[0] << " m from 10 m/s, " << stopped[1] << " m from 40";
}

}  // namespace
}  // namespace velmar
