// The props that ease a level the player keeps failing: boost pads, road blocks and
// layer-change groups, at attempt counts 0 to 3, with real physics.
#include <gtest/gtest.h>

#include "crash/advance_road_block_manager.h"
#include "crash/boost_manager.h"
#include "crash/layer_change_manager.h"
#include "crash_props/props_test_util.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using propstest::PropsTest;
using velmar::BoxCollider;
using velmar::GameObject;
using velmar::Rigidbody;
using velmar::Vec3;

using BoostPadTest = PropsTest;

// A ball driving along +Z into a pad, facing +X: the pad throws it along its own facing.
TEST_F(BoostPadTest, LaunchesTheEnteringBodyAlongItsForwardHarderEveryAttempt) {
    // The power is 50 * (hitCount + 1), so three failed attempts give 200.
    const struct {
        int hitCount;
        float speed;
    } cases[] = {{0, 50}, {1, 100}, {2, 150}, {3, 200}};
    for (const auto& c : cases) {
        // A fresh world for each case, so no pad or car from the previous attempt count is left in
        // it.
        velmar::World w;
        GlobalValues::hitCount = c.hitCount;
        velmar::PhysicsWorld::of(w).setGravity(Vec3(0));
        GameObject* pad = w.createObject("Pad");
        auto* zone = pad->addComponent<BoxCollider>();
        zone->setSize({2, 2, 2});
        zone->setTrigger(true);
        auto* boost = pad->addComponent<BoostManager>();

        GameObject* car = w.createObject("Car");
        car->transform().setPosition({0, 0, -3});
        // The car faces +X while it moves along +Z, and the pad is not turned. That separates a
        // launch along the car's facing from one along its path or the pad's own forward.
        car->transform().setRotation(velmar::quatAngleAxis(90, {0, 1, 0}));
        car->addComponent<velmar::SphereCollider>()->setRadius(0.3f);
        auto* body = car->addComponent<Rigidbody>();
        body->setVelocity({0, 0, 10});

        // The ball's front has 1.7 m to go from z = -2.7 to the pad's face at z = -1. At 10 m/s
        // that takes 0.17 s, well within the half second run here.
        for (int i = 0; i < 30; ++i) w.runFrame(1.0 / 60);
        EXPECT_EQ(boost->boostPower, static_cast<int>(c.speed)) << c.hitCount;
        EXPECT_NEAR(body->velocity().x, c.speed, 1e-3f) << c.hitCount;
        // The launch replaces the old velocity. If it were added, the 10 along Z would remain.
        EXPECT_NEAR(body->velocity().z, 0, 1e-3f) << c.hitCount;
    }
}

TEST_F(BoostPadTest, IgnoresAColliderWithoutABody) {
    GameObject* pad = world.createObject("Pad");
    pad->addComponent<BoxCollider>()->setTrigger(true);
    auto* boost = pad->addComponent<BoostManager>();
    GameObject* rock = world.createObject("Rock");
    auto* rockCollider = rock->addComponent<BoxCollider>();
    ASSERT_EQ(rockCollider->attachedRigidbody(), nullptr);
    runFrames(1);
    // Delivered by hand through the receiver interface, so the test does not depend on physics
    // reporting a contact between two objects without bodies.
    static_cast<velmar::ContactReceiver&>(*boost).onTriggerEnter(*rockCollider);
    EXPECT_EQ(rock->getComponent<Rigidbody>(), nullptr);  // nothing was made to launch
}

// A block of two pieces and an incline area, and a car that is driven into it.
class RoadBlockTest : public PropsTest {
protected:
    GameObject* block = nullptr;
    GameObject* incline = nullptr;
    // buildBlock appends to this list but overwrites the other pointers. A test that builds more
    // than once must clear it after unloading the scene, or it would keep pointers to the old
    // pieces.
    std::vector<GameObject*> pieces;
    AdvanceRoadBlockManager* manager = nullptr;

    void buildBlock(int pieceCount, bool preventEnabled = false) {
        velmar::PhysicsWorld::of(world).setGravity(Vec3(0));
        velmar::World::BuildScope scope(world);
        block = world.createObject("Block");
        block->setLayer(8);
        block->transform().setPosition({0, 0.5f, 0});
        block->addComponent<BoxCollider>()->setSize({4, 1, 1});
        for (int i = 0; i < pieceCount; ++i) {
            GameObject* piece = world.createObject("Piece" + std::to_string(i), block);
            piece->setLayer(8);
            // Two pieces sit at x = -1.5 and 1.5, inside the block's 4 m wide collider.
            piece->transform().setLocalPosition({-1.5f + 3.0f * static_cast<float>(i), 0, 0});
            // Kinematic until the burst, so later movement shows that the block released them.
            // They get no collider here, which lets the tests count the one added by the burst.
            piece->addComponent<Rigidbody>()->setKinematic(true);
            pieces.push_back(piece);
        }
        // Created after the pieces because the manager takes the last child as its incline area by
        // default. With no pieces it is the only child.
        incline = world.createObject("Incline", block);
        incline->setActive(false);
        manager = block->addComponent<AdvanceRoadBlockManager>();
        // Set before the block is added to the scope, so the flag is in place when the manager
        // starts.
        manager->isCollisionPreventEnabled = preventEnabled;
        scope.add(block);
    }

    void driveCarIntoBlock() {
        GameObject* car = world.createObject("Car");
        // Starts in front of the block at the same height and drives along +Z into its face at z =
        // -0.5.
        car->transform().setPosition({0, 0.5f, -4});
        car->addComponent<BoxCollider>();
        car->addComponent<Rigidbody>()->setVelocity({0, 0, 15});
        runFrames(30);
    }
};

TEST_F(RoadBlockTest, InclineAreaShowsFromTheSecondAttemptOrWhenAskedFor) {
    // The area shows when the count is at least 2 or the flag is set; the last two rows show the
    // flag working at counts too low by themselves.
    const struct {
        int hitCount;
        bool prevent;
        bool shown;
    } cases[] = {{0, false, false}, {1, false, false}, {2, false, true},
                 {3, false, true},  {0, true, true},   {1, true, true}};
    for (const auto& c : cases) {
        world.unloadScene();
        pieces.clear();
        GlobalValues::hitCount = c.hitCount;
        buildBlock(2, c.prevent);
        runFrames(1);
        EXPECT_EQ(manager->enclineArea.get(), incline) << "the last child by default";
        EXPECT_EQ(incline->activeSelf(), c.shown) << c.hitCount << " " << c.prevent;
    }
}

// The count is read again when the block bursts: a raise after the level started counts.
TEST_F(RoadBlockTest, BurstsIntoFlyingPiecesOnTheScatteredLayerFromTheThirdAttempt) {
    // The last row starts at 2 and is hit at 3. It expects layer 12, which a count remembered from
    // the start would not give.
    const struct {
        int atStart;
        int atHit;
        int pieceLayer;
    } cases[] = {{0, 0, 8}, {1, 1, 8}, {2, 2, 8}, {3, 3, 12}, {2, 3, 12}};
    for (const auto& c : cases) {
        world.unloadScene();
        pieces.clear();
        GlobalValues::hitCount = c.atStart;
        buildBlock(2);
        runFrames(1);
        std::vector<Vec3> before;
        // Taken before the car arrives, as the reference for how far each piece has flown.
        for (GameObject* p : pieces) before.push_back(p->transform().position());
        GlobalValues::hitCount = c.atHit;
        driveCarIntoBlock();

        ASSERT_TRUE(manager->hasDivided()) << c.atStart << "/" << c.atHit;
        EXPECT_FALSE(block->getComponent<BoxCollider>()->enabled());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            GameObject* p = pieces[i];
            EXPECT_EQ(p->layer(), c.pieceLayer) << p->name();
            // The pieces were built without a collider, so this one comes from the burst, and a
            // count of 1 also rules out a second one.
            EXPECT_EQ(p->getComponents<BoxCollider>().size(), 1u) << p->name();
            EXPECT_FALSE(p->getComponent<Rigidbody>()->isKinematic()) << p->name();
            EXPECT_GT(glm::length(p->transform().position() - before[i]), 1e-3f) << p->name();
        }
        EXPECT_EQ(incline->getComponent<BoxCollider>(), nullptr) << "the incline is no piece";
        EXPECT_EQ(incline->layer(), 0);
    }
}

TEST_F(RoadBlockTest, FallsApartOnlyOnce) {
    buildBlock(2);
    runFrames(1);
    driveCarIntoBlock();
    ASSERT_TRUE(manager->hasDivided());
    // Read after the burst. With gravity off, a second push would show up as a change in this
    // value.
    const Vec3 velocity = pieces[0]->getComponent<Rigidbody>()->velocity();
    manager->DivideInParts();
    runFrames(2);
    for (GameObject* p : pieces) EXPECT_EQ(p->getComponents<BoxCollider>().size(), 1u);
    EXPECT_NEAR(glm::length(pieces[0]->getComponent<Rigidbody>()->velocity() - velocity), 0, 1e-4f)
        << "no second push";
}

TEST_F(RoadBlockTest, BlockWithASingleChildOnlyLosesItsCollider) {
    GlobalValues::hitCount = 3;
    // No pieces, so the incline is the block's only child and must not be treated as a piece when
    // the block bursts.
    buildBlock(0);
    runFrames(1);
    // Shown because the count of 3 is past the limit of 2. The last check makes sure the burst
    // does not hide it again.
    ASSERT_TRUE(incline->activeSelf());
    driveCarIntoBlock();
    ASSERT_TRUE(manager->hasDivided());
    EXPECT_FALSE(block->getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(incline->getComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(incline->layer(), 0);
    EXPECT_TRUE(incline->activeSelf());
}

using LayerChangeTest = PropsTest;

// The change reaches exactly two levels below the group. The group itself and anything deeper keep
// their layer.
TEST_F(LayerChangeTest, MovesChildrenAndGrandchildrenToDefaultFromTheSecondAttempt) {
    for (int hitCount : {0, 1, 2, 3}) {
        velmar::World w;
        GlobalValues::hitCount = hitCount;
        GameObject* group = w.createObject("Group");
        GameObject* child = w.createObject("Child", group);
        GameObject* grandchild = w.createObject("Grandchild", child);
        // Three levels down, to catch a change that walks the whole tree.
        GameObject* deeper = w.createObject("Deeper", grandchild);
        GameObject* second = w.createObject("Second", group);
        // A shared starting layer other than 0, so a move to the default layer can be told from no
        // change.
        for (GameObject* o : {group, child, grandchild, deeper, second}) o->setLayer(8);
        group->addComponent<LayerChangeManager>();
        w.runFrame(1.0 / 60);
        const int eased = hitCount >= 2 ? 0 : 8;
        EXPECT_EQ(child->layer(), eased) << hitCount;
        EXPECT_EQ(second->layer(), eased) << hitCount;
        EXPECT_EQ(grandchild->layer(), eased) << hitCount;
        EXPECT_EQ(deeper->layer(), 8) << hitCount;
        EXPECT_EQ(group->layer(), 8) << hitCount;
    }
}

}  // namespace
}  // namespace VelmarGame
