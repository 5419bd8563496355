// The stunt car: the finish (a win that opens the next level and never lowers what is
// stored), fail zones, checkpoints, the props it wakes, and the damage effects the car's
// contact logic drives through it.
#include <gtest/gtest.h>

#include <optional>

#include "crash/player.h"
#include "platform/app/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "screens/saved_ints.h"
#include "state/global_values.h"
#include "stunt/stunt_world.h"

namespace VelmarGame {
namespace {

using namespace stunttest;

// A trigger zone with the tag, where the car can be handed it.
velmar::Collider& zone(StuntWorld& s, const std::string& name, const std::string& tag) {
    GameObject* o = s.world.createObject(name);
    o->setTag(tag);
    auto* collider = o->addComponent<velmar::BoxCollider>();
    collider->setTrigger(true);
    return *collider;
}

TEST(StuntFinish, WinsAndRaisesTheStuntUnlockButNeverLowersIt) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int level;
        int storedAfter;
    };
    const Case cases[] = {
        {"level 0, nothing stored: levels 0 and 1 open", std::nullopt, 0, 1},
        {"the highest open level", 3, 3, 4},
        {"an earlier level again", 6, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StuntWorld s(StuntOptions{{6}, 4});
        if (c.stored) SavedInts::set("TotalLvlUnlock1", *c.stored);
        GlobalValues::selectedLevel = c.level;
        s.load();
        s.frames(1);
        velmar::log::setMinimumLevel(velmar::log::Level::Debug);
        velmar::log::Capture log;
        s.stuntOf(s.currentCar())->onTriggerEnter(zone(s, "Finish", "Finish"));
        EXPECT_TRUE(GlobalValues::isWinner);
        EXPECT_EQ(GlobalValues::sceneName, "StuntGamePlay");
        EXPECT_EQ(SavedInts::get("TotalLvlUnlock1"), c.storedAfter);
        EXPECT_EQ(SavedInts::get("TotalLvlUnlock"), 0);  // crash progress is another key
        EXPECT_TRUE(log.contains(std::to_string(c.storedAfter) + "\n")) << log.text();
        s.frames(1);
        EXPECT_EQ(s.loaded, std::vector<std::string>{"Gameover"});
        velmar::log::setMinimumLevel(velmar::log::Level::Info);
    }
}

TEST(StuntZones, FailOpensTheRevivePromptEachTime) {
    StuntWorld s;
    s.load();
    s.frames(1);
    StuntPlayer* car = s.stuntOf(s.currentCar());
    velmar::Collider& fail = zone(s, "Water", "Fail");
    car->onTriggerEnter(fail);
    EXPECT_TRUE(s.revivePanel->enabled());
    EXPECT_FALSE(s.driveCanvas->enabled());
    car->onTriggerEnter(fail);
    s.untilGame(5.2);
    EXPECT_EQ(s.loaded, std::vector<std::string>{"Gameover"});
}

TEST(StuntZones, TheLastCheckpointEnteredWinsAndOtherTagsDoNothing) {
    StuntWorld s;
    s.load();
    s.frames(1);
    StuntPlayer* car = s.stuntOf(s.currentCar());
    GameObject* first = s.checkPoint(0);
    GameObject* second = s.checkPoint(1);
    EXPECT_FALSE(GlobalValues::checkPoint);  // a new scene starts without one
    car->onTriggerEnter(*first->getComponent<velmar::Collider>());
    car->onTriggerEnter(*second->getComponent<velmar::Collider>());
    EXPECT_EQ(GlobalValues::checkPoint.get(), second);
    car->onTriggerEnter(*first->getComponent<velmar::Collider>());  // behind the other
    EXPECT_EQ(GlobalValues::checkPoint.get(), first);
    car->onTriggerEnter(zone(s, "Other", "Untagged"));
    EXPECT_EQ(GlobalValues::checkPoint.get(), first);
    EXPECT_FALSE(s.revivePanel->enabled());
    EXPECT_FALSE(GlobalValues::isWinner);
}

TEST(StuntProps, PreventPlayerCollPropsWakeOnContactAndOnesWithoutBodyAreOnlyLogged) {
    StuntWorld s;
    s.load();
    s.frames(1);
    const int layer = s.world.layers().layerOf("PreventPlayerColl");
    GameObject* crate = s.world.createObject("Crate");
    crate->setLayer(layer);
    auto* body = crate->addComponent<velmar::Rigidbody>();
    body->setKinematic(true);
    GameObject* sign = s.world.createObject("Sign");
    sign->setLayer(layer);
    GameObject* wall = s.world.createObject("Wall");
    auto* wallBody = wall->addComponent<velmar::Rigidbody>();
    wallBody->setKinematic(true);

    velmar::log::setMinimumLevel(velmar::log::Level::Debug);
    velmar::log::Capture log;
    StuntPlayer* car = s.stuntOf(s.currentCar());
    for (GameObject* other : {crate, sign, wall}) {
        velmar::Collision c;
        c.gameObject = other;
        car->onCollisionEnter(c);
    }
    velmar::log::setMinimumLevel(velmar::log::Level::Info);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(wallBody->isKinematic());  // another layer: not woken
    EXPECT_EQ(log.count("Crate"), 1);
    EXPECT_EQ(log.count("Sign"), 1);
    EXPECT_EQ(log.count("Wall"), 0);
}

// The car's contact logic with the real stunt car: a car that starts at 4 smokes from
// its first hurdle on, one that starts above 4 only once it is down to 4.
TEST(StuntDamage, ACarStartingAtFourSmokesFromItsFirstHurdle) {
    for (int start : {4, 6}) {
        SCOPED_TRACE("start damage " + std::to_string(start));
        StuntWorld s(StuntOptions{{start}});
        s.load();
        GameObject* car = s.currentCar();
        auto* player = car->addComponent<Player>();
        s.frames(1);
        GameObject* hurdle = s.world.createObject("Hurdle");
        hurdle->setLayer(s.world.layers().layerOf("Hurdles"));
        GameObject* road = s.world.createObject("Road");
        velmar::Collision hit;
        hit.gameObject = hurdle;
        velmar::Collision ground;
        ground.gameObject = road;

        player->onCollisionEnter(hit);
        StuntPlayer* stunt = s.stuntOf(car);
        EXPECT_EQ(stunt->damage, start - 1);
        EXPECT_EQ(stunt->Smoke->activeSelf(), start - 1 <= 4);
        player->onCollisionEnter(ground);
        player->onCollisionEnter(hit);
        EXPECT_EQ(stunt->damage, start - 2);
        EXPECT_EQ(stunt->Smoke->activeSelf(), start - 2 <= 4);
    }
}

// The last point wrecks the car: fire, its own camera, the driving controls gone, and the
// revive prompt 8 s of game time later.
TEST(StuntDamage, TheWreckOpensTheRevivePromptEightSecondsLater) {
    StuntWorld s(StuntOptions{{1}});
    s.load();
    GameObject* car = s.currentCar();
    auto* player = car->addComponent<Player>();
    s.frames(1);
    GameObject* hurdle = s.world.createObject("Hurdle");
    hurdle->setLayer(s.world.layers().layerOf("Hurdles"));
    velmar::Collision hit;
    hit.gameObject = hurdle;
    const double at = s.world.time().gameTime();
    player->onCollisionEnter(hit);
    StuntPlayer* stunt = s.stuntOf(car);
    EXPECT_EQ(stunt->damage, 0);
    EXPECT_TRUE(stunt->Fire->activeSelf());
    EXPECT_TRUE(stunt->crashCam->activeSelf());
    EXPECT_FALSE(stunt->Smoke->activeSelf());
    EXPECT_FALSE(s.driveCanvas->enabled());
    s.untilGame(at + 7.9);
    EXPECT_FALSE(s.revivePanel->enabled());
    s.untilGame(at + 8.1);
    EXPECT_TRUE(s.revivePanel->enabled());
}

}  // namespace
}  // namespace VelmarGame
