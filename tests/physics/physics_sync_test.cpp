// The simulation follows the scene's poses wherever they come from: a parent the game
// moves, physics writing a body's pose that its children ride on, a collider moved
// inside its body, objects that come and go within one frame. A pose the layer missed
// would leave a collider where nothing is drawn (or nothing where something is).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/physics_test_util.h"
#include "platform/physics/hinge_joint.h"

namespace velmar {
namespace {

using namespace phystest;

constexpr double kFrame = 1.0 / 60;

// The name of the first collider a ray straight down at (x, z) hits, or "none".
std::string hitDown(World& world, float x, float z) {
    auto hit = physics(world).raycast({x, 20, z}, {0, -1, 0}, 40);
    return hit ? hit->collider->gameObject().name() : std::string("none");
}

TEST(PhysicsSyncTest, SceneryIsHitWhereItsMovedAncestorsPutIt) {
    World world;
    GameObject* site = world.createObject("Site");
    GameObject* frame = world.createObject("Frame", site);
    GameObject* wall = world.createObject("Wall", frame);
    wall->addComponent<BoxCollider>();
    steps(world, 1);
    ASSERT_EQ(hitDown(world, 0, 0), "Wall");

    site->transform().setPosition({10, 0, 0});  // the grandparent moves, nothing else
    steps(world, 1);
    EXPECT_EQ(hitDown(world, 0, 0), "none");
    EXPECT_EQ(hitDown(world, 10, 0), "Wall");

    frame->transform().setLocalRotation(quatAngleAxis(90, kUp));  // the parent turns
    frame->transform().setLocalPosition({0, 0, 4});
    wall->transform().setLocalPosition({3, 0, 0});  // +X turned to -Z
    steps(world, 1);
    EXPECT_EQ(hitDown(world, 10, 1), "Wall");
    EXPECT_EQ(hitDown(world, 13, 4), "none");

    GameObject* cart = world.createObject("Cart");
    cart->transform().setPosition({-20, 0, 0});
    wall->setParent(cart, true);  // keeps its place, then goes where the cart goes
    steps(world, 1);
    EXPECT_EQ(hitDown(world, 10, 1), "Wall");
    cart->transform().translate({0, 0, -30}, Space::World);
    steps(world, 1);
    EXPECT_EQ(hitDown(world, 10, 1), "none");
    EXPECT_EQ(hitDown(world, 10, -29), "Wall");
}

TEST(PhysicsSyncTest, WhatRidesOnABodyFollowsItAndItsOwnMovesInside) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* car = box(world, "Car", {0, 0, 0}, Vec3(1), 100);
    car->getComponent<Rigidbody>()->setVelocity({0, 0, 10});
    GameObject* tip = world.createObject("Tip", car);  // no physics of its own
    tip->transform().setLocalPosition({0, 2, 0});
    GameObject* plate = world.createObject("Plate", car);  // a part of the car's body
    plate->transform().setLocalPosition({4, 0, 0});
    plate->addComponent<BoxCollider>();
    for (int i = 1; i <= 10; ++i) {
        steps(world, 1);
        Vec3 at = car->transform().position();
        ASSERT_NEAR(at.z, 0.2f * static_cast<float>(i), 1e-3f);
        ASSERT_LT(glm::distance(tip->transform().position(), at + Vec3(0, 2, 0)), 1e-4f)
            << "step " << i;
    }
    EXPECT_EQ(hitDown(world, 4, 2), "Plate");

    plate->transform().setLocalPosition({-4, 0, 0});  // moved by the game within the car
    steps(world, 1);
    float z = car->transform().position().z;
    EXPECT_EQ(hitDown(world, -4, z), "Plate");
    EXPECT_EQ(hitDown(world, 4, z), "none");
    plate->transform().setLocalScale({3, 1, 1});  // and stretched
    steps(world, 1);
    z = car->transform().position().z;
    EXPECT_EQ(hitDown(world, -5.3f, z), "Plate");
}

TEST(PhysicsSyncTest, ATriggerRidingOnABodyEntersWhatTheBodyCarriesItInto) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* car = box(world, "Car", {0, 0, 0});
    car->getComponent<Rigidbody>()->setVelocity({0, 0, 10});
    GameObject* sensor = world.createObject("Sensor", car);
    sensor->transform().setLocalPosition({6, 0, 0});  // well to the side of the car
    sensor->addComponent<BoxCollider>()->setTrigger(true);
    auto* heard = sensor->addComponent<Recorder>();
    GameObject* gate = world.createObject("Gate");  // only the sensor's path crosses it
    gate->transform().setPosition({6, 0, 5});
    gate->addComponent<BoxCollider>();
    steps(world, 40);
    EXPECT_EQ(heard->enters, std::vector<std::string>{"Gate"});
    EXPECT_EQ(heard->exits, std::vector<std::string>{"Gate"});
}

// Objects that come alive and die between two steps never reach the simulation, and
// what dies leaves nothing behind for a later object to meet.
TEST(PhysicsSyncTest, ObjectsActivatedAndDestroyedInOneFrameLeaveNoCollider) {
    World world;
    ground(world);
    world.runFrame(kFrame * 2);
    std::size_t before = physics(world).colliderCount();
    ASSERT_EQ(before, 1u);

    GameObject* flash = world.createObject("Flash");
    flash->setActive(false);
    flash->transform().setPosition({5, 3, 0});
    flash->addComponent<BoxCollider>();
    flash->setActive(true);
    world.destroy(flash);
    world.runFrame(kFrame);
    world.runFrame(kFrame);
    EXPECT_EQ(physics(world).colliderCount(), before);
    EXPECT_EQ(hitDown(world, 5, 0), "Ground");

    // Alive for one step, then moved and destroyed in the next frame.
    GameObject* holder = world.createObject("Holder");
    GameObject* brief = world.createObject("Brief", holder);
    brief->transform().setPosition({5, 3, 0});
    brief->addComponent<BoxCollider>();
    world.runFrame(kFrame * 2);  // at least one physics step
    ASSERT_EQ(hitDown(world, 5, 0), "Brief");
    holder->transform().setPosition({0, 0, 8});
    world.destroy(holder);
    GameObject* next = world.createObject("Next");  // may take a freed slot
    next->transform().setPosition({-5, 3, 0});
    next->addComponent<BoxCollider>();
    world.runFrame(kFrame * 2);
    EXPECT_EQ(hitDown(world, 5, 0), "Ground");
    EXPECT_EQ(hitDown(world, 5, 8), "Ground");
    EXPECT_EQ(hitDown(world, -5, 0), "Next");
    EXPECT_EQ(physics(world).colliderCount(), before + 1);
}

// Who a joint holds is looked up again when the scene changes: a sign hung from a post
// follows the post while it stands, and once the post is destroyed hangs from the world
// where it was, as a joint without a connected body does.
TEST(PhysicsSyncTest, AJointWhoseConnectedBodyIsDestroyedHoldsOnToTheWorld) {
    World world;
    GameObject* post = box(world, "Post", {0, 5, 0});
    post->getComponent<Rigidbody>()->setKinematic(true);
    GameObject* sign = box(world, "Sign", {0, 4, 0});
    auto* hinge = sign->addComponent<HingeJoint>();
    hinge->setAnchor({0, 0.5f, 0});
    hinge->setConnectedBody(post->getComponent<Rigidbody>());
    for (int i = 0; i < 50; ++i) {  // the post rises by 2
        post->transform().translate({0, 0.04f, 0}, Space::World);
        steps(world, 1);
    }
    steps(world, 20);
    EXPECT_NEAR(sign->transform().position().y, 6, 0.05f) << "carried up by the post";
    world.destroyImmediate(post);
    steps(world, 50);
    EXPECT_NEAR(sign->transform().position().y, 6, 0.05f) << "held where the post left it";
    EXPECT_EQ(hinge->connectedBody(), nullptr);
}

// Many members going between two steps, each taking what hangs on it: a body taken
// off a box leaves its collider as scenery and its trigger standing where it was; a
// box destroyed takes its collider, its trigger and the hinge of the link hung from it
// (the link then hangs from the world). What stays simulates and reports as before.
TEST(PhysicsSyncTest, MembersThatGoTakeTheirCollidersTriggersAndJointsWithThem) {
    World world;
    ground(world);
    physics(world).setGravity(Vec3(0));
    constexpr int kBoxes = 12;
    std::vector<GameObject*> boxes, links;
    std::vector<Recorder*> zones;
    for (int i = 0; i < kBoxes; ++i) {
        const float x = i * 4.0f - 20;
        GameObject* b = box(world, "Box" + std::to_string(i), {x, 3, 0});
        b->getComponent<Rigidbody>()->setKinematic(true);
        GameObject* zone = world.createObject("Zone" + std::to_string(i), b);
        zone->transform().setLocalPosition({0, 0, 3});
        auto* trigger = zone->addComponent<BoxCollider>();
        trigger->setTrigger(true);
        zones.push_back(zone->addComponent<Recorder>());
        GameObject* link = box(world, "Link" + std::to_string(i), {x, 1.5f, 0}, Vec3(0.5f));
        auto* hinge = link->addComponent<HingeJoint>();
        hinge->setAnchor({0, 1, 0});
        hinge->setConnectedBody(b->getComponent<Rigidbody>());
        boxes.push_back(b);
        links.push_back(link);
    }
    steps(world, 2);
    const std::size_t before = physics(world).colliderCount();

    for (int i = 0; i < kBoxes; i += 3) world.destroyImmediate(boxes[i]);
    for (int i = 1; i < kBoxes; i += 3) world.destroy(boxes[i]->getComponent<Rigidbody>());
    world.runFrame(kFrame);  // the bodies go at its end
    physics(world).setGravity({0, -9.81f, 0});
    for (int i = 0; i < kBoxes; ++i) {  // a ball dropped through each zone
        GameObject* ball = world.createObject("Ball" + std::to_string(i));
        ball->transform().setPosition({i * 4.0f - 20, 6, 3});
        ball->addComponent<SphereCollider>()->setRadius(0.2f);
        ball->addComponent<Rigidbody>();
    }
    steps(world, 100);

    // Two a group destroyed (box, zone): each box with a compound of one and a zone.
    EXPECT_EQ(physics(world).colliderCount(), before - 2 * (kBoxes / 3) + kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        const float x = i * 4.0f - 20;
        const float linkY = links[i]->transform().position().y;
        switch (i % 3) {
            case 0:  // the box went with its zone; its link hangs from the world
                EXPECT_EQ(hitDown(world, x, 0), "Link" + std::to_string(i)) << i;
                EXPECT_NEAR(linkY, 1.5f, 0.05f) << i;
                break;
            case 1:  // only the body went: the box stands as scenery, its zone still hears
                EXPECT_EQ(hitDown(world, x, 0), "Box" + std::to_string(i)) << i;
                EXPECT_EQ(zones[i]->enters, std::vector<std::string>{"Ball" + std::to_string(i)});
                EXPECT_NEAR(linkY, 1.5f, 0.05f) << i << ": held by the box where it stands";
                break;
            default:  // untouched
                EXPECT_EQ(zones[i]->enters, std::vector<std::string>{"Ball" + std::to_string(i)});
                EXPECT_NEAR(linkY, 1.5f, 0.05f) << i;
        }
    }
}

}  // namespace
}  // namespace velmar
