// Hinge joints: limits, break strengths under a crash, bodies given to hinged objects,
// and values changed on a built joint.
#include "platform/physics/hinge_joint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics/physics_test_util.h"
#include "platform/core/component_registry.h"
#include "platform/physics/physics_components.h"

namespace velmar {
namespace {

using namespace phystest;

// A 2 m bar along +X hinged at the origin about Z; gravity swings its free end down,
// which is a negative turn about +Z.
struct Bar {
    GameObject* object;
    HingeJoint* hinge;
};

Bar hingedBar(World& world) {
    GameObject* o = world.createObject("Bar");
    auto* shape = o->addComponent<BoxCollider>();
    shape->setSize({2, 0.2f, 0.2f});
    o->addComponent<Rigidbody>()->setMass(5);
    auto* hinge = o->addComponent<HingeJoint>();
    hinge->setAxis({0, 0, 1});
    return {o, hinge};
}

// The bar's actual turn about Z, from its transform.
float turnAboutZ(const GameObject& o) {
    Vec3 x = o.transform().rotation() * Vec3(1, 0, 0);
    return std::atan2(x.y, x.x) * 180.0f / 3.14159265f;
}

TEST(HingeJointTest, SwingsWithinItsLimitsAndFreelyWithout) {
    for (bool limited : {true, false}) {
        World world;
        Bar bar = hingedBar(world);
        bar.hinge->setAnchor({-1, 0, 0});  // the bar's left end is the pivot
        bar.hinge->setUseLimits(limited);
        JointLimits limits;
        limits.min = -30;
        limits.max = 30;
        bar.hinge->setLimits(limits);
        float lowest = 0;
        for (int i = 0; i < 150; ++i) {
            steps(world, 1);
            lowest = std::min(lowest, bar.hinge->angle());
            ASSERT_NEAR(bar.hinge->angle(), turnAboutZ(*bar.object), 1.0f) << i;
        }
        if (limited) {
            EXPECT_GT(lowest, -35) << "limits hold";
            EXPECT_NEAR(bar.hinge->angle(), -30, 5);
        } else {
            EXPECT_LT(lowest, -80) << "free swing";
        }
        // The pivot stays put: the left end is still at x = -1, y = 0.
        Vec3 leftEnd = bar.object->transform().transformPoint({-1, 0, 0});
        EXPECT_NEAR(leftEnd.x, -1, 0.05f);
        EXPECT_NEAR(leftEnd.y, 0, 0.05f);
    }
}

TEST(HingeJointTest, LimitsChangedOnABuiltJointApply) {
    World world;
    Bar bar = hingedBar(world);
    bar.hinge->setAnchor({-1, 0, 0});
    bar.hinge->setUseLimits(true);
    JointLimits limits;
    limits.min = -10;
    limits.max = 10;
    bar.hinge->setLimits(limits);
    steps(world, 100);
    EXPECT_NEAR(bar.hinge->angle(), -10, 3);
    limits.min = -45;
    bar.hinge->setLimits(limits);
    steps(world, 100);
    EXPECT_NEAR(bar.hinge->angle(), -45, 5);
}

// A 1200 kg car at 20 m/s into a wall, with a 20 kg door hinged to its side.
struct Crash {
    GameObject* car;
    GameObject* door;
    HingeJoint* hinge;
    Recorder* doorReceiver;
};

Crash crashSetup(World& world, float strength) {
    physics(world).setGravity(Vec3(0));
    GameObject* wall = world.createObject("Wall");
    wall->transform().setPosition({0, 0, 12});
    wall->addComponent<BoxCollider>()->setSize({20, 5, 1});
    GameObject* car = box(world, "Car", {0, 0, 0}, {2, 1, 4}, 1200);
    car->getComponent<Rigidbody>()->setVelocity({0, 0, 20});
    GameObject* door = world.createObject("Door", car);
    door->transform().setLocalPosition({1.15f, 0, 0});
    auto* doorBody = door->addComponent<Rigidbody>();
    doorBody->setMass(20);
    doorBody->setVelocity({0, 0, 20});  // moving with the car
    auto* hinge = door->addComponent<HingeJoint>();
    hinge->setAxis({0, 1, 0});
    hinge->setAnchor({0, 0, 1});  // hinged at its front edge
    hinge->setConnectedBody(car->getComponent<Rigidbody>());
    hinge->setBreakForce(strength);
    hinge->setBreakTorque(strength);
    GameObject* panel = world.createObject("Panel", door);  // the collider comes on a child
    panel->addComponent<BoxCollider>()->setSize({0.1f, 0.8f, 2});
    Recorder* r = door->addComponent<Recorder>();
    return {car, door, hinge, r};
}

TEST(HingeJointTest, StrongHingeHoldsThroughACrashWeakOneBreaksOnce) {
    for (float strength : {1000000.0f, 200.0f}) {
        World world;
        Crash c = crashSetup(world, strength);
        steps(world, 20);  // driving, not yet at the wall
        ASSERT_FALSE(c.hinge->broken()) << strength;
        ASSERT_NEAR(c.door->transform().position().z, c.car->transform().position().z, 0.05f);
        steps(world, 60);  // into the wall
        EXPECT_LT(c.car->getComponent<Rigidbody>()->velocity().z, 10) << "the car hit the wall";
        if (strength > 1000) {
            EXPECT_FALSE(c.hinge->broken());
            EXPECT_TRUE(c.doorReceiver->breaks.empty());
            Vec3 anchor = c.door->transform().transformPoint({0, 0, 1});
            Vec3 onCar = c.car->transform().transformPoint({1.15f, 0, 1});
            EXPECT_LT(glm::length(anchor - onCar), 0.1f);
        } else {
            EXPECT_TRUE(c.hinge->broken());
            ASSERT_EQ(c.doorReceiver->breaks.size(), 1u);
            EXPECT_GE(c.doorReceiver->breaks[0], 200);
            EXPECT_FLOAT_EQ(c.hinge->angle(), 0);
        }
    }
}

TEST(HingeJointTest, HingedObjectGetsOneBodyAlsoInCopies) {
    registerPhysicsComponents(ComponentRegistry::global());
    World world;
    GameObject* panel = world.createObject("Panel");
    panel->addComponent<HingeJoint>();
    ASSERT_EQ(panel->getComponents<Rigidbody>().size(), 1u);
    GameObject* copy = world.instantiate(*panel);
    EXPECT_EQ(copy->getComponents<Rigidbody>().size(), 1u);
    EXPECT_EQ(copy->getComponents<HingeJoint>().size(), 1u);
    steps(world, 5);
    EXPECT_EQ(physics(world).bodyCount(), 2u);
}

TEST(HingeJointTest, ConnectedBodyChangedOnABuiltJointApplies) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* anchorA = box(world, "A", {0, 0, 0});
    GameObject* anchorB = box(world, "B", {0, 0, 10});
    for (GameObject* o : {anchorA, anchorB}) o->getComponent<Rigidbody>()->setKinematic(true);
    GameObject* door = box(world, "Door", {2, 0, 0});
    auto* hinge = door->addComponent<HingeJoint>();
    hinge->setAxis({0, 1, 0});
    hinge->setConnectedBody(anchorA->getComponent<Rigidbody>());
    steps(world, 2);
    // Held to A: moving A carries the door along.
    anchorA->transform().setPosition({0, 0, 1});
    anchorB->transform().setPosition({0, 0, 11});
    for (int i = 0; i < 10; ++i) steps(world, 1);
    EXPECT_NEAR(door->transform().position().z, 1, 0.2f);
    // Now held to B where it is: moving B carries it, A no longer does.
    hinge->setConnectedBody(anchorB->getComponent<Rigidbody>());
    steps(world, 2);
    anchorB->transform().setPosition({0, 0, 13});
    anchorA->transform().setPosition({0, 0, -5});
    for (int i = 0; i < 20; ++i) steps(world, 1);
    EXPECT_NEAR(door->transform().position().z, 3, 0.3f);
}

}  // namespace
}  // namespace velmar
