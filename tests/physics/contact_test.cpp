// Contact reports: collisions once per new touching pair, trigger entry and exit,
// the layer matrix, and handlers that change the scene while reports are handed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "physics/physics_test_util.h"

namespace velmar {
namespace {

using namespace phystest;

Recorder* listen(GameObject* o) {
    return o->addComponent<Recorder>();
}

TEST(ContactTest, CollisionIsReportedOncePerNewTouchOnBothSides) {
    World world;
    Recorder* g = listen(ground(world));
    GameObject* b = box(world, "Box", {0, 1.5f, 0});  // falls 1 m before touching
    Recorder* r = listen(b);
    steps(world, 100);  // lands and rests
    ASSERT_EQ(r->hits.size(), 1u);
    ASSERT_EQ(g->hits.size(), 1u);
    EXPECT_EQ(r->hits[0].other, "Ground");
    EXPECT_EQ(g->hits[0].other, "Box");
    EXPECT_NEAR(r->hits[0].speed, std::sqrt(2 * 9.81f * 1.0f), 0.4f);
    EXPECT_GT(r->hits[0].normal.y, 0.9f);  // towards the receiver
    EXPECT_LT(g->hits[0].normal.y, -0.9f);

    b->transform().setPosition({0, 3, 0});  // lifted off: separated, then touches anew
    b->getComponent<Rigidbody>()->setVelocity(Vec3(0));
    steps(world, 100);
    EXPECT_EQ(r->hits.size(), 2u);
    EXPECT_EQ(g->hits.size(), 2u);
}

TEST(ContactTest, BodyWithSeveralCollidersReportsAsOneOwner) {
    World world;
    ground(world);
    GameObject* car = world.createObject("Car");
    car->transform().setPosition({0, 1, 0});
    car->addComponent<Rigidbody>()->setMass(10);
    Recorder* r = listen(car);
    for (float x : {-1.0f, 1.0f}) {
        GameObject* part = world.createObject("Part", car);
        part->transform().setLocalPosition({x, 0, 0});
        part->addComponent<BoxCollider>();
    }
    steps(world, 100);
    ASSERT_EQ(r->hits.size(), 1u);
    EXPECT_NEAR(car->transform().position().y, 0.5f, 0.05f);  // both parts rest on the ground
    EXPECT_EQ(physics(world).colliderCount(), 2u);            // one compound, one ground
}

TEST(ContactTest, TriggerReportsEntryAndExitOnBothSides) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* zone = world.createObject("Zone");
    auto* zoneBox = zone->addComponent<BoxCollider>();
    zoneBox->setSize({2, 2, 2});
    zoneBox->setTrigger(true);
    Recorder* z = listen(zone);
    GameObject* ball = world.createObject("Ball");
    ball->transform().setPosition({-4, 0, 0});
    ball->addComponent<SphereCollider>();
    auto* rb = ball->addComponent<Rigidbody>();
    Recorder* b = listen(ball);
    rb->setVelocity({5, 0, 0});
    steps(world, 100);  // through and out the other side
    EXPECT_EQ(z->enters, std::vector<std::string>{"Ball"});
    EXPECT_EQ(z->exits, std::vector<std::string>{"Ball"});
    EXPECT_EQ(b->enters, std::vector<std::string>{"Zone"});
    EXPECT_EQ(b->exits, std::vector<std::string>{"Zone"});
    EXPECT_NEAR(ball->transform().position().x, 6, 0.01f);  // a trigger does not stop anything
    EXPECT_TRUE(b->hits.empty());
}

// A collider that leaves while inside a trigger is told as an exit at once, whether it
// is disabled, deactivated or destroyed.
TEST(ContactTest, TriggerExitWhenTheOtherColliderLeavesWhileInside) {
    enum class Leave { Disable, Deactivate, Destroy };
    for (Leave how : {Leave::Disable, Leave::Deactivate, Leave::Destroy}) {
        World world;
        physics(world).setGravity(Vec3(0));
        GameObject* zone = world.createObject("Zone");
        zone->addComponent<BoxCollider>()->setTrigger(true);
        Recorder* z = listen(zone);
        GameObject* ball = world.createObject("Ball");
        auto* sphere = ball->addComponent<SphereCollider>();
        sphere->setRadius(0.2f);
        ball->addComponent<Rigidbody>();
        steps(world, 2);
        ASSERT_EQ(z->enters.size(), 1u);
        if (how == Leave::Disable) sphere->setEnabled(false);
        if (how == Leave::Deactivate) ball->setActive(false);
        if (how == Leave::Destroy) world.destroy(ball);
        world.runFrame(1.0 / 60);
        steps(world, 3);
        EXPECT_EQ(z->exits, std::vector<std::string>{"Ball"}) << static_cast<int>(how);
        if (how == Leave::Disable) {
            sphere->setEnabled(true);  // back inside: a new entry
            steps(world, 2);
            EXPECT_EQ(z->enters.size(), 2u);
        }
    }
}

// "Scattered" (12) and "Player" (6) do not collide in the game's layer table.
TEST(ContactTest, LayersTheMatrixSeparatesNeitherCollideNorReport) {
    struct Case {
        const char* name;
        int fallingLayer;
        bool lands;
    };
    const Case cases[] = {{"Default", 0, true}, {"Scattered", 12, false}, {"Hurdles", 8, true}};
    for (const Case& c : cases) {
        World world;
        loadLayers(world);
        Recorder* g = listen(ground(world, 6));
        GameObject* b = box(world, "Box", {0, 1, 0});
        b->setLayer(c.fallingLayer);
        Recorder* r = listen(b);
        steps(world, 60);
        EXPECT_EQ(b->transform().position().y > 0, c.lands) << c.name;
        EXPECT_EQ(r->hits.size(), c.lands ? 1u : 0u) << c.name;
        EXPECT_EQ(g->hits.size(), c.lands ? 1u : 0u) << c.name;
    }
}

TEST(ContactTest, LayerChangedAtRunTimeAppliesFromTheNextStep) {
    World world;
    loadLayers(world);
    ground(world, 6);
    GameObject* b = box(world, "Piece", {0, 0.6f, 0});
    steps(world, 50);
    ASSERT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    b->setLayer(12);  // scattered pieces fall through the player's layer
    steps(world, 30);
    EXPECT_LT(b->transform().position().y, -1);
}

TEST(ContactTest, ReportsSkipWhatAnEarlierHandlerSwitchedOff) {
    World world;
    Recorder* g = listen(ground(world));
    GameObject* a = box(world, "A", {-3, 0.6f, 0});
    GameObject* b = box(world, "B", {3, 0.6f, 0});
    Recorder* ra = listen(a);
    Recorder* rb = listen(b);
    // Both land in the same step; whichever report comes first switches the other off.
    auto offOther = [&](const Collision& c) {
        GameObject* other = c.gameObject == a ? b : a;
        if (c.gameObject == a || c.gameObject == b) other->setActive(false);
    };
    g->onHit = offOther;
    steps(world, 30);
    ASSERT_EQ(g->hits.size(), 1u);
    EXPECT_EQ(ra->hits.size() + rb->hits.size(), 1u);
    EXPECT_EQ(ra->hits.size(), a->activeSelf() ? 1u : 0u);
}

// Handlers that destroy, deactivate, reparent or build objects during delivery; run
// under the sanitizer build this also shows no report reads freed memory.
TEST(ContactTest, HandlersMayChangeTheSceneDuringDelivery) {
    World world;
    Recorder* g = listen(ground(world));
    GameObject* holder = world.createObject("Holder");
    int handled = 0;
    g->onHit = [&](const Collision& c) {
        GameObject* o = c.gameObject;
        switch (handled++ % 3) {
            case 0:
                world.destroyImmediate(o);
                break;
            case 1:
                o->setActive(false);
                break;
            default: {
                o->setParent(holder, true);
                GameObject* piece = world.createObject("Spawned", o);
                piece->addComponent<BoxCollider>()->setSize(Vec3(0.2f));
                piece->addComponent<Rigidbody>()->addForce({0, 500, 0});
            }
        }
    };
    for (int i = 0; i < 8; ++i) {
        GameObject* o = box(world, "Box" + std::to_string(i), {i * 2.0f, 0.6f, 0});
        // Every other box destroys itself on landing, before or after the ground hears.
        if (i % 2) listen(o)->onHit = [&world, o](const Collision&) { world.destroyImmediate(o); };
    }
    for (int i = 0; i < 60; ++i) world.runFrame(1.0 / 60);
    EXPECT_GE(handled, 1);
    EXPECT_LE(handled, 8);

    // What is left still simulates and reports: a fresh box lands once.
    g->onHit = nullptr;
    GameObject* late = box(world, "Late", {40, 0.6f, 0});
    Recorder* r = listen(late);
    steps(world, 30);
    EXPECT_EQ(r->hits.size(), 1u);
    EXPECT_NEAR(late->transform().position().y, 0.5f, 0.05f);
}

// One scene's reports in the order they were told: six boxes landing on the ground in
// the same step, four balls dropping into a zone in the same step.
std::vector<std::string> toldInOrder(World& world) {
    Recorder* g = listen(ground(world));
    GameObject* zone = world.createObject("Zone");
    zone->transform().setPosition({0, 3, 20});
    auto* zoneBox = zone->addComponent<BoxCollider>();
    zoneBox->setSize({20, 1, 2});
    zoneBox->setTrigger(true);
    Recorder* z = listen(zone);
    for (int i = 0; i < 6; ++i) box(world, "Box" + std::to_string(i), {i * 3.0f - 8, 1.5f, 0});
    for (int i = 0; i < 4; ++i) {
        GameObject* ball = world.createObject("Ball" + std::to_string(i));
        ball->transform().setPosition({i * 3.0f - 5, 4.5f, 20});
        ball->addComponent<SphereCollider>();
        ball->addComponent<Rigidbody>();
    }
    steps(world, 60);
    std::vector<std::string> told;
    for (const Heard& h : g->hits) told.push_back(h.other);
    told.insert(told.end(), z->enters.begin(), z->enters.end());
    return told;
}

// Object ids depend on what the process made and freed before: a world built after
// many objects came and went is told its reports in the same order as the first, the
// order its bodies and colliders joined.
TEST(ContactTest, ReportsOfOneStepAreToldInJoinOrderInEveryWorld) {
    // Frees `count` ids, so the next objects take them: in ascending order of index
    // when freed last to first, in descending order when freed first to last.
    auto recycleIds = [](int count, bool reverse) {
        World scratch;
        std::vector<GameObject*> made;
        for (int i = 0; i < count; ++i) made.push_back(scratch.createObject("Scratch"));
        if (reverse) std::reverse(made.begin(), made.end());
        for (GameObject* o : made) scratch.destroyImmediate(o);
    };
    recycleIds(64, true);
    World first;
    const std::vector<std::string> firstTold = toldInOrder(first);
    recycleIds(64, false);
    World second;
    const std::vector<std::string> secondTold = toldInOrder(second);

    const std::vector<std::string> joinOrder = {"Box0",  "Box1",  "Box2",  "Box3",  "Box4",
                                                "Box5",  "Ball0", "Ball1", "Ball2", "Ball3",
                                                "Ball0", "Ball1", "Ball2", "Ball3"};
    EXPECT_EQ(firstTold, joinOrder);
    EXPECT_EQ(secondTold, joinOrder);
}

}  // namespace
}  // namespace velmar
