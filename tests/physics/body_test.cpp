// Rigid bodies: resting, pushes, drag, kinematic bodies, teleports, nested bodies,
// scenery that the game moves, interpolation and rays.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_test_util.h"
#include "platform/app/log.h"
#include "platform/render/draw_poses.h"

namespace velmar {
namespace {

using namespace phystest;

// A body falls from y = 2 and must settle with its centre half a box height above the ground, at
// 0.5. 200 steps of 0.02 s give it 4 s to land and lose its speed. The ground adds a collider but
// no body, hence one body and two colliders.
TEST(RigidbodyTest, DroppedBoxComesToRestOnTheGround) {
    World world;
    ground(world);
    GameObject* b = box(world, "Box", {0, 2, 0});
    steps(world, 200);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(b->getComponent<Rigidbody>()->velocity()), 0.05f);
    EXPECT_EQ(physics(world).bodyCount(), 1u);
    EXPECT_EQ(physics(world).colliderCount(), 2u);
}

// A body built to sleep at start stays where it was put (here a hand above the ground)
// until something wakes it: a push, or a body falling onto it. Without the flag, or
// with a speed given before it entered the simulation, it moves at once.
TEST(RigidbodyTest, ABodyThatSleepsAtStartWaitsWhereItWasPutUntilWoken) {
    struct Case {
        const char* what;
        bool sleepAtStart;
        Vec3 speed;
        bool waits;
    };
    const Case cases[] = {
        {"asleep at start", true, Vec3(0), true},
        {"an ordinary body", false, Vec3(0), false},
        {"asleep at start but thrown first", true, {2, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        ground(world);
        GameObject* b = box(world, "Box", {0, 0.6f, 0});
        auto* body = b->getComponent<Rigidbody>();
        body->setSleepAtStart(c.sleepAtStart);
        if (c.speed != Vec3(0)) body->setVelocity(c.speed);
        steps(world, 50);
        EXPECT_EQ(b->transform().position().y == 0.6f, c.waits);
        EXPECT_EQ(body->isSleeping(), c.waits);
    }

    World world;
    ground(world);
    GameObject* waiting = box(world, "Waiting", {0, 0.6f, 0});
    waiting->getComponent<Rigidbody>()->setSleepAtStart(true);
    GameObject* pushed = box(world, "Pushed", {3, 0.6f, 0});
    pushed->getComponent<Rigidbody>()->setSleepAtStart(true);
    steps(world, 5);
    box(world, "Falling", {0, 3, 0});
    pushed->getComponent<Rigidbody>()->addForce({0, 0, 50}, ForceMode::Impulse);
    steps(world, 100);
    EXPECT_NEAR(waiting->transform().position().y, 0.5f, 0.05f);  // knocked down to the ground
    EXPECT_GT(pushed->transform().position().z, 1.0f);
}

TEST(RigidbodyTest, PushesChangeVelocityByTheirMode) {
    struct Case {
        ForceMode mode;
        Vec3 push;
        float mass;
        float expected;
    };
    // Force and Acceleration are scaled by the 0.02 s step, Impulse and VelocityChange are not;
    // Force and Impulse are divided by mass, the other two are not. So an impulse of 10 on 2 kg
    // gives 5, while an acceleration of 100 gives 100 * 0.02 = 2 whatever the mass.
    const Case cases[] = {
        {ForceMode::Force, {700, 0, 0}, 1, 14},  // F * 0.02 / m
        {ForceMode::Force, {700, 0, 0}, 2, 7},        {ForceMode::Impulse, {10, 0, 0}, 2, 5},
        {ForceMode::VelocityChange, {3, 0, 0}, 2, 3}, {ForceMode::Acceleration, {100, 0, 0}, 2, 2},
    };
    for (const Case& c : cases) {
        World world;
        physics(world).setGravity(Vec3(0));
        GameObject* b = box(world, "Box", {0, 0, 0}, Vec3(1), c.mass);
        auto* rb = b->getComponent<Rigidbody>();
        rb->addForce(c.push, c.mode);  // the same frame the body was made
        steps(world, 1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        steps(world, 1);  // a push lasts one step
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
    }
}

TEST(RigidbodyTest, TorqueAndForceAtPositionSpinTheBody) {
    World world;
    physics(world).setGravity(Vec3(0));
    auto* rb = box(world, "Box", {0, 0, 0})->getComponent<Rigidbody>();
    // Without this, drag would eat into the turn during the step and the rate would not read back
    // as 2.
    rb->setAngularDrag(0);
    rb->addTorque({0, 2, 0}, ForceMode::VelocityChange);
    steps(world, 1);
    EXPECT_NEAR(rb->angularVelocity().y, 2, 1e-4f);
    // A push at the +X edge towards +Z turns the box about -Y and moves it along +Z.
    rb->setAngularVelocity(Vec3(0));
    // The lever arm (0.5, 0, 0) crossed with the push (0, 0, 1) is (0, -0.5, 0), so the spin is
    // about -Y. Only its sign and a minimum are checked, which keeps the test free of the box's
    // exact inertia.
    rb->addForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    steps(world, 1);
    EXPECT_NEAR(rb->velocity().z, 1, 1e-4f);
    EXPECT_LT(rb->angularVelocity().y, -0.1f);
}

// A tall box tipped over by 30 degrees: with its weight in the middle it falls on its
// side; with its weight at its foot it swings back up and stands (a roly-poly). Either
// way the object's own pose is what the transform shows, not the centre of mass's.
TEST(RigidbodyTest, CentreOfMassDecidesWhetherATippedBoxFallsOrStandsUp) {
    struct Case {
        Vec3 centerOfMass;
        bool standsUp;
    };
    for (const Case& c : {Case{{0, 0, 0}, false}, Case{{0, -1.3f, 0}, true}}) {
        SCOPED_TRACE(c.centerOfMass.y);
        World world;
        ground(world);
        GameObject* b = box(world, "Tall", {0, 1.5f, 0}, {1, 3, 1}, 10);
        auto* rb = b->getComponent<Rigidbody>();
        rb->setCenterOfMass(c.centerOfMass);
        b->transform().setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1)));
        b->transform().setPosition({0.75f * std::sin(glm::radians(30.0f)), 1.5f, 0});
        steps(world, 250);
        float up = b->transform().up().y;
        if (c.standsUp) {
            EXPECT_GT(up, 0.99f);
            EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);  // on its foot
        } else {
            EXPECT_LT(up, 0.1f);
            EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);  // on its side
        }
        Vec3 expected = b->transform().position() + b->transform().rotation() * c.centerOfMass;
        EXPECT_LT(glm::length(rb->worldCenterOfMass() - expected), 1e-4f);
    }
}

TEST(RigidbodyTest, DragScalesVelocityEachStep) {
    for (float drag : {1.5f, 10.0f}) {
        World world;
        physics(world).setGravity(Vec3(0));
        auto* rb = box(world, "Box", {0, 0, 0})->getComponent<Rigidbody>();
        rb->setDrag(drag);
        rb->setVelocity({10, 0, 0});
        const int n = 5;
        steps(world, n);
        // Each step multiplies the velocity by 1 - drag * 0.02. Drag 1.5 gives 10 * 0.97^5 = 8.587
        // and drag 10 gives 10 * 0.8^5 = 3.277. The clamp at 0 matters from drag 50 up, where the
        // factor would otherwise turn the motion round.
        float expected = 10 * std::pow(std::max(0.0f, 1 - drag * 0.02f), static_cast<float>(n));
        EXPECT_NEAR(rb->velocity().x, expected, 1e-3f) << drag;
    }
}

TEST(RigidbodyTest, KinematicBodyHoldsUntilReleasedThenFalls) {
    World world;
    ground(world);
    GameObject* piece = box(world, "Piece", {0, 5, 0});
    auto* rb = piece->getComponent<Rigidbody>();
    rb->setKinematic(true);
    steps(world, 25);
    EXPECT_FLOAT_EQ(piece->transform().position().y, 5);
    rb->setKinematic(false);
    // The push must not be lost because the body was kinematic at the last step: 350 * 0.02 on 1
    // kg gives 7 m/s along Z. Half a second of falling takes the piece about 1.27 m down, below
    // the 4 checked.
    rb->addForce({0, 0, 350});  // released and pushed in the same call
    steps(world, 25);
    EXPECT_LT(piece->transform().position().y, 4);
    EXPECT_GT(rb->velocity().z, 5);
}

TEST(RigidbodyTest, KinematicBodyMovedByTheGamePushesDynamicOnes) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* pusher = box(world, "Pusher", {-2, 0, 0});
    pusher->getComponent<Rigidbody>()->setKinematic(true);
    GameObject* target = box(world, "Target", {0, 0, 0});
    for (int i = 0; i < 30; ++i) {
        // Moved through its transform before each step, 30 * 0.1 m from -2 to 1. The unit boxes
        // meet when the pusher's centre reaches -1, so from then on the target has to give way.
        pusher->transform().translate({0.1f, 0, 0}, Space::World);
        steps(world, 1);
    }
    EXPECT_FLOAT_EQ(pusher->transform().position().x, 1);
    EXPECT_GT(target->transform().position().x, 1.5f);
}

TEST(RigidbodyTest, TransformMovedByTheGameTeleportsAndKeepsVelocity) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* b = box(world, "Box", {0, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setVelocity({5, 0, 0});
    steps(world, 2);
    // Two steps have brought the box to x = 0.2. The jump replaces that pose without counting as
    // motion, so the next step adds just 5 * 0.02 = 0.1, giving 100.1 with the velocity still 5.
    b->transform().setPosition({100, 3, 0});
    steps(world, 1);
    EXPECT_NEAR(b->transform().position().x, 100.1f, 1e-3f);
    EXPECT_NEAR(b->transform().position().y, 3, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 5, 1e-4f);
}

// A body below another body's object (a wheel kept under the car root) moves by its
// own physics, not with its parent's.
TEST(RigidbodyTest, NestedBodiesEachKeepTheirOwnPose) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* car = box(world, "Car", {0, 0, 0});
    car->getComponent<Rigidbody>()->setVelocity({10, 0, 0});
    GameObject* wheel = world.createObject("Wheel", car);
    wheel->transform().setPosition({0, 0, 5});
    auto* wheelBody = wheel->addComponent<Rigidbody>();  // no collider: still simulates
    wheelBody->setVelocity({0, 0, 1});
    steps(world, 10);
    EXPECT_NEAR(car->transform().position().x, 2, 1e-3f);
    Vec3 p = wheel->transform().position();
    // The car has moved 10 * 0.2 s = 2 m along X; a wheel carried by its parent would show 2 here
    // too. Its own 1 m/s along Z takes it from 5 to 5.2.
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.z, 5.2f, 1e-3f);
}

// A collider with no Rigidbody has no simulated motion, so moving or scaling its object must reach
// the physics shape by the next step. Rays show where the shape really is.
TEST(RigidbodyTest, SceneryFollowsItsTransformAndScale) {
    World world;
    GameObject* wall = world.createObject("Wall");
    wall->addComponent<BoxCollider>();
    steps(world, 1);
    PhysicsWorld& p = physics(world);
    ASSERT_TRUE(p.raycast({0, 5, 0}, {0, -1, 0}, 10));
    EXPECT_NEAR(p.raycast({0, 5, 0}, {0, -1, 0}, 10)->point.y, 0.5f, 1e-3f);

    wall->transform().setPosition({10, 0, 0});
    wall->transform().setLocalScale({2, 2, 2});
    steps(world, 1);
    // The old place must be empty, or the wall would have left a stale shape behind.
    EXPECT_FALSE(p.raycast({0, 5, 0}, {0, -1, 0}, 10));
    auto hit = p.raycast({10, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    // Scale 2 doubles the unit box's half height from 0.5 to 1.
    EXPECT_NEAR(hit->point.y, 1, 1e-3f);
    EXPECT_EQ(hit->collider, wall->getComponent<BoxCollider>());
}

// Along the ray from z = -5 stand the sensor (0.5 to 1.5), Near (1.5 to 2.5) and Far (5.5 to 6.5).
// The sensor comes first yet is never the answer, because triggers do not stop rays.
TEST(RigidbodyTest, RaycastHonoursLayerMaskIgnoredBodyAndTriggers) {
    World world;
    GameObject* near = box(world, "Near", {0, 0, 2});
    // Kinematic, so gravity does not move it during the step before the casts.
    near->getComponent<Rigidbody>()->setKinematic(true);
    near->setLayer(8);
    GameObject* sensor = world.createObject("Sensor");
    sensor->transform().setPosition({0, 0, 1});
    sensor->addComponent<BoxCollider>()->setTrigger(true);
    GameObject* far = world.createObject("Far");
    far->transform().setPosition({0, 0, 6});
    far->addComponent<BoxCollider>();
    steps(world, 1);
    PhysicsWorld& p = physics(world);
    auto cast = [&](std::uint32_t mask, const Rigidbody* ignore) {
        auto hit = p.raycast({0, 0, -5}, {0, 0, 1}, 50, mask, ignore);
        return hit ? hit->collider->gameObject().name() : std::string("none");
    };
    EXPECT_EQ(cast(0xffffffffu, nullptr), "Near");
    // The mask has one bit per layer. Clearing bit 8 hides Near and lets the ray go on to Far; a
    // mask of bit 3 alone matches neither.
    EXPECT_EQ(cast(~(1u << 8), nullptr), "Far");
    EXPECT_EQ(cast(0xffffffffu, near->getComponent<Rigidbody>()), "Far");
    EXPECT_EQ(cast(1u << 3, nullptr), "none");
    auto hit = p.raycast({0, 0, -5}, {0, 0, 1}, 50);
    ASSERT_TRUE(hit);
    // Near's front face is at z = 1.5, which is 6.5 from the start at -5. The normal points back
    // against the ray.
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    EXPECT_FALSE(p.raycast({0, 0, -5}, {0, 0, 0}, 50));  // no direction
}

TEST(RigidbodyTest, InterpolatedBodyIsDrawnBetweenTheLastTwoSteps) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* b = box(world, "Box", {0, 0, 0});
    auto* rb = b->getComponent<Rigidbody>();
    rb->setInterpolate(true);
    rb->setVelocity({1, 0, 0});
    // Seven frames make 0.1167 s, which is not a whole number of 0.02 s steps, so the last frame
    // ends between two steps and there is something to interpolate.
    for (int i = 0; i < 7; ++i) world.runFrame(1.0 / 60);
    double f = world.time().fixedStepFraction();
    ASSERT_GT(f, 0.01);
    float x = b->transform().position().x;  // the last step's pose
    // At 1 m/s the previous step's pose is 0.02 behind x, and the drawn pose lies the fraction f
    // of the way from it to x. With f = 0.5 it would be x - 0.01.
    EXPECT_NEAR(rb->renderPosition().x, x - 0.02f + static_cast<float>(f) * 0.02f, 1e-4f);
    Vec3 drawn;
    Quat turn;
    ASSERT_TRUE(world.extension<DrawPoses>().lookup(*b, drawn, turn));
    EXPECT_FLOAT_EQ(drawn.x, rb->renderPosition().x);
    rb->setInterpolate(false);
    // Switching interpolation off withdraws the drawn pose at once, with no step in between.
    EXPECT_FALSE(world.extension<DrawPoses>().lookup(*b, drawn, turn));
}

TEST(RigidbodyTest, BadValuesAreRefusedAndKept) {
    World world;
    auto* rb = box(world, "Box", {0, 0, 0})->getComponent<Rigidbody>();
    log::Capture log;
    rb->setMass(3);
    rb->setMass(-1);
    // NaN compares false with everything, so a plain "mass <= 0" test would let it through. It
    // must be refused like -1, which makes two mass messages.
    rb->setMass(NAN);
    rb->setDrag(-2);
    // A refused value leaves the last good one: the mass set to 3, and the drag at its starting 0.
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_FLOAT_EQ(rb->drag(), 0);
    EXPECT_EQ(log.count("mass must be above 0"), 2);
    EXPECT_EQ(log.count("drag must be 0 or more"), 1);
}

}  // namespace
}  // namespace velmar
