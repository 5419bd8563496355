// The objective panel that pauses the level, the environment picker, the event relays,
// and the scene-file names of every prop and field.
#include <gtest/gtest.h>

#include "crash/advance_road_block_manager.h"
#include "crash/boost_manager.h"
#include "crash/env_manager.h"
#include "crash/fan_hurdle.h"
#include "crash/objective_manager.h"
#include "crash/split_enemy.h"
#include "crash/tyres.h"
#include "crash_props/props_test_util.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using propstest::Notebook;
using propstest::PropsTest;
using velmar::GameObject;
using velmar::Vec3;
using Notes = std::vector<std::string>;

using ObjectivePanelTest = PropsTest;

// The panel is assembled by hand here so that its canvas can start switched off and be seen to
// come on. The fan measures game time and the split enemy measures real time, so the two together
// show which clock the panel holds.
TEST_F(ObjectivePanelTest, HoldsGameTimeUntilStartGameWhileRealTimeSequencesRun) {
    GameObject* panel = nullptr;
    GameObject* fan = nullptr;
    GameObject* enemy = nullptr;
    velmar::Canvas* canvas = nullptr;
    {
        // The objects come to life as a group when this scope closes, after every component is in
        // place.
        velmar::World::BuildScope scope(world);
        panel = world.createObject("Panel");
        canvas = panel->addComponent<velmar::Canvas>();
        canvas->setEnabled(false);
        panel->addComponent<ObjectiveManager>();
        fan = world.createObject("Fan");
        fan->addComponent<FanHurdle>();
        enemy = world.createObject("Enemy");  // hides itself after 3 s of real time
        enemy->addComponent<SplitEnemy>();
        for (GameObject* o : {panel, fan, enemy}) scope.add(o);
    }
    // No frame has run yet, so both the pause and the enabled canvas must come from the scope
    // closing.
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    EXPECT_TRUE(canvas->enabled());

    // The extra 0.1 s puts the wait clear of the enemy's 3 s, so the check does not hang on the
    // exact frame.
    runRealSeconds(3.1);
    EXPECT_FALSE(enemy->activeSelf()) << "real-time waits are not held by the panel";
    // With a scale of 0 each frame adds exactly nothing, which is why an exact comparison works
    // here and for the fan's rotation.
    EXPECT_EQ(world.time().gameTime(), 0.0);
    EXPECT_EQ(fan->transform().rotation(), velmar::Quat(1, 0, 0, 0));

    // As the panel's button calls it: through the registered control operation.
    const velmar::ComponentType* type =
        velmar::ComponentRegistry::global().find("ObjectiveManager");
    // Both lookups are asserted because the pointers are dereferenced next; a renamed type or
    // control then fails here instead of crashing.
    ASSERT_NE(type, nullptr);
    const velmar::ControlInfo* op = type->control("StartGame", velmar::ArgKind::None);
    ASSERT_NE(op, nullptr);
    op->invoke(*panel->getComponent<ObjectiveManager>(), {});
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    // 30 frames of 1/60 s at scale 1 make 0.5 s of game time. At its default speed of 30 the fan
    // turns 120 degrees a second, so by now it has turned about 60.
    runFrames(30);
    EXPECT_NEAR(world.time().gameTime(), 0.5, 1e-6);
    EXPECT_NE(fan->transform().rotation(), velmar::Quat(1, 0, 0, 0));
}

using RelayTest = PropsTest;

TEST_F(RelayTest, EnvManagerShowsTheVariantThatGoesWithTheChosenLevel) {
    // Levels cycle through the environments; each round takes the next variant.
    struct Case {
        int level, environments, variants, variant;
    };
    const Case cases[] = {{0, 5, 2, 0}, {4, 5, 2, 0}, {5, 5, 2, 1}, {9, 5, 2, 1}, {10, 5, 2, 0},
                          {12, 5, 2, 0}, {7, 3, 3, 2}, {9, 3, 3, 0}, {6, 5, 1, 0}, {3, 5, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(EnvManager::variantFor(c.level, c.environments, c.variants), c.variant)
            << "level " << c.level << " of " << c.environments << " x " << c.variants;
    }
    // In a holder of two environments, level 3 shows the second environment's second
    // variant; an environment outside a holder shows its first.
    GlobalValues::selectedLevel = 3;
    load(R"({"objects": [
        {"name": "Envs", "children": [
            {"name": "A", "components": [{"type": "EnvManager"}],
             "children": [{"name": "V0", "active": false}, {"name": "V1", "active": false}]},
            {"name": "B", "components": [{"type": "EnvManager"}],
             "children": [{"name": "V0", "active": false}, {"name": "V1", "active": false}]}]},
        {"name": "Alone", "components": [{"type": "EnvManager"}],
         "children": [{"name": "V0", "active": false}, {"name": "V1", "active": false}]},
        {"name": "Bare", "components": [{"type": "EnvManager"}]}]})");
    EXPECT_TRUE(world.find("Envs/B/V1")->activeSelf());
    EXPECT_FALSE(world.find("Envs/B/V0")->activeSelf());
    EXPECT_TRUE(world.find("Alone/V0")->activeSelf());
    EXPECT_FALSE(world.find("Alone/V1")->activeSelf());
}

// Every list calls the notebook; the ball rolls through the relay's trigger zone.
TEST_F(RelayTest, OnEventRunsItsListsInOrderOnActivationAndZoneEntryAndExit) {
    // Without gravity the ball keeps to the z axis and passes straight through the zone.
    velmar::PhysicsWorld::of(world).setGravity(Vec3(0));
    load(R"({"objects": [
        {"name": "Log", "components": [{"type": "Notebook"}]},
        {"name": "Relay", "components": [
            {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": true}},
            {"type": "OnEvent", "fields": {
                "onEnable": [{"target": "Log", "component": "Notebook", "op": "Note", "arg": "on 1"},
                             {"target": "Log", "component": "Notebook", "op": "Note", "arg": "on 2"}],
                "onDisable": [{"target": "Log", "component": "Notebook", "op": "Note", "arg": "off"}],
                "onTriggerEnter": [{"target": "Log", "component": "Notebook", "op": "Note", "arg": "in"}],
                "onTriggerExit": [{"target": "Log", "component": "Notebook", "op": "Note", "arg": "out"}]}}]},
        {"name": "Ball", "position": [0, 0, -4], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "Rigidbody"}]}]})");
    // The two entries ran during the load, in list order and before any frame.
    EXPECT_EQ(Notebook::notes(), (Notes{"on 1", "on 2"}));
    world.find("Ball")->getComponent<velmar::Rigidbody>()->setVelocity({0, 0, 10});
    // The zone reaches from z = -1 to 1 and the ball's radius is 0.3, so contact lasts from about
    // z = -1.3 to 1.3. From z = -4 at 10 units a second that is roughly 0.27 s to 0.53 s, well
    // within this one second.
    runFrames(60);  // in and out the far side
    EXPECT_EQ(Notebook::notes(), (Notes{"on 1", "on 2", "in", "out"}));
    GameObject* relay = world.find("Relay");
    // Switching off and on again with no frame between shows that the lists run inside setActive
    // itself, and that the onEnable list runs again on every activation.
    relay->setActive(false);
    relay->setActive(true);
    EXPECT_EQ(Notebook::notes(), (Notes{"on 1", "on 2", "in", "out", "off", "on 1", "on 2"}));
}

TEST_F(RelayTest, MyEventRunsItsListsOnActivationAndDeactivation) {
    load(R"({"objects": [
        {"name": "Log", "components": [{"type": "Notebook"}]},
        {"name": "Holder", "children": [{"name": "Relay", "components": [{"type": "MyEvent", "fields": {
            "onEnable": [{"target": "Log", "component": "Notebook", "op": "Note", "arg": "on"}],
            "onDisable": [{"target": "Log", "component": "Notebook", "op": "Note", "arg": "off"}]}}]}]}]})");
    GameObject* holder = world.find("Holder");
    holder->setActive(false);  // a parent switched off deactivates the relay too
    holder->setActive(true);
    // One note per change and no frame run: the relay hears its parent's switch at once, and only
    // once.
    EXPECT_EQ(Notebook::notes(), (Notes{"on", "off", "on"}));
}

using PropSceneTest = PropsTest;

TEST_F(PropSceneTest, SceneFilesNameEveryPropAndItsFields) {
    GlobalValues::hitCount = 1;
    // Enemy's reference names a child that appears later in the same text, so references have to
    // be resolved after the objects exist. Ramp starts inactive so that its activation below can
    // be seen.
    load(R"({"objects": [
        {"name": "Pad", "components": [{"type": "BoostManager", "fields": {"forcePower": 70}}]},
        {"name": "Ramp", "active": false},
        {"name": "Block", "components": [{"type": "AdvanceRoadBlockManager", "fields": {
             "isCollisionPreventEnabled": true, "enclineArea": {"ref": "Ramp"}}}],
         "children": [{"name": "Piece"}, {"name": "Last", "active": false}]},
        {"name": "Group", "components": [{"type": "LayerChangeManager"}]},
        {"name": "Enemy", "components": [{"type": "SplitEnemy", "fields": {"parts": {"ref": "Enemy/Parts"}}}],
         "children": [{"name": "Parts"}]},
        {"name": "Fan", "components": [{"type": "FanHurdle", "fields": {"speed": 45}}]},
        {"name": "Stack", "components": [{"type": "Tyres", "fields": {"tyres": [{"ref": "Stack/W0"}]}}],
         "children": [{"name": "W0"}]},
        {"name": "Env", "components": [{"type": "EnvManager"}]},
        {"name": "Panel", "components": [{"type": "Canvas"}, {"type": "ObjectiveManager"}]},
        {"name": "Relay", "components": [{"type": "OnEvent"}, {"type": "MyEvent"}]}]})");
    // The load only wakes the components; their start step needs this frame.
    runFrames(1);
    auto* pad = world.find("Pad")->getComponent<BoostManager>();
    EXPECT_EQ(pad->forcePower, 70);
    // The scene text gives no boostPower; for a forcePower of 70 it comes out at twice that.
    EXPECT_EQ(pad->boostPower, 140);
    EXPECT_TRUE(world.find("Ramp")->activeSelf()) << "the incline area set in the scene";
    EXPECT_FALSE(world.find("Block/Last")->activeSelf()) << "not the last child then";
    EXPECT_EQ(world.find("Enemy")->getComponent<SplitEnemy>()->parts.get(),
              world.find("Enemy/Parts"));
    // 45 differs from the default of 30, so it must have come from the scene text.
    EXPECT_EQ(world.find("Fan")->getComponent<FanHurdle>()->speed, 45);
    // at() throws on an empty list, so a reference list that was not read fails the test instead
    // of reading past the end.
    EXPECT_EQ(world.find("Stack")->getComponent<Tyres>()->tyres.at(0).get(),
              world.find("Stack/W0"));
    // The panel in this scene pauses the level as well, so the frame above moved no game time.
    EXPECT_EQ(world.time().timeScale(), 0.0f);
}

}  // namespace
}  // namespace VelmarGame
