// The free-mode manager behind the real car: a key zone the car drives into counts on
// the manager, and a hard impact with no panel left wrecks the car, hides its driving
// controls and opens the manager's revive screen.
#include <gtest/gtest.h>

#include "ads/pkg_manager.h"
#include "crash/crash_world.h"
#include "freemode/free_mode_world.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

class FreeModeBehindTheCar : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobalValues();
        VelmarPkg::PkgManager::resetLaunch();
        GlobalValues::selectedMode = GameModes::Free;
        crashtest::SceneOptions options;
        options.withManager = false;
        options.carCount = 1;
        crash = std::make_unique<crashtest::CrashWorld>(options);
        crash->car().root->setActive(false);  // waits, as in the scene, for the manager
        {
            velmar::World::BuildScope build(crash->world);
            scene = freetest::buildFreeModeScene(crash->world, {}, crash->cars);
        }
        crash->frames(2);
    }
    std::unique_ptr<crashtest::CrashWorld> crash;
    freetest::FreeModeScene scene;
};

TEST_F(FreeModeBehindTheCar, AKeyZoneDrivenIntoCompletesLevelZero) {
    crashtest::CarRig& car = crash->car();
    ASSERT_TRUE(car.root->activeSelf());
    EXPECT_EQ(car.root->transform().position(), freetest::kSpawn);
    velmar::GameObject* key = scene.key(0, 0);
    key->addComponent<velmar::BoxCollider>()->setSize({3, 3, 3});
    key->getComponent<velmar::BoxCollider>()->setTrigger(true);
    key->transform().setPosition(freetest::kSpawn + velmar::Vec3(0, 0, 6));
    car.body->setVelocity({0, 0, 8});
    ASSERT_TRUE(crash->runUntil([&] { return !key->activeSelf(); }, 120));
    EXPECT_EQ(scene.manager->keyCount, 1);
    EXPECT_TRUE(GlobalValues::isGameover);
    EXPECT_TRUE(scene.completePanel->activeSelf());
}

TEST_F(FreeModeBehindTheCar, AHardImpactWithNoPanelLeftWrecksTheCar) {
    crashtest::CarRig& car = crash->car();
    ASSERT_FALSE(car.player->bodyPartsList.empty());
    car.player->bodyPartsList.clear();  // every panel torn off
    velmar::Collision hit;
    hit.gameObject = crash->wall("Wall", "Default", {0, -60, 0});
    car.body->setVelocity({0, 0, 7});
    car.player->onCollisionEnter(hit);
    const double at = crash->world.time().realTime();
    EXPECT_TRUE(GlobalValues::isGameover);
    EXPECT_TRUE(scene.glass->activeSelf());
    EXPECT_FALSE(scene.drive->enabled()) << "the controls go with the wreck";
    crash->untilReal(at + 3 + 2 * freetest::kFrame);
    EXPECT_TRUE(scene.revive->enabled());
    EXPECT_TRUE(scene.revivePanel->activeSelf());
}

// Physics has all but stopped the car by the time the contact is reported; the hit
// still counts as hard as the speed the car met the wall at.
TEST_F(FreeModeBehindTheCar, AHeadOnWallCrashIsAHardImpact) {
    crashtest::CarRig& car = crash->car();
    const velmar::Vec3 at = car.root->transform().position();
    crash->wall("Wall", "Default", at + velmar::Vec3(0, 0, 8), velmar::Vec3(8, 4, 1));
    car.body->setVelocity({0, 0, 15});
    ASSERT_TRUE(crash->runUntil([&] { return !car.panels[0]->isFirstHit || !car.panels[1]->isFirstHit; }, 120))
        << "the crash hit no panel";
    EXPECT_FALSE(GlobalValues::isGameover) << "a panel took the hit";

    car.player->bodyPartsList.clear();  // every panel torn off
    car.root->transform().setPosition(at);
    car.body->setVelocity({0, 0, 15});
    ASSERT_TRUE(crash->runUntil([&] { return GlobalValues::isGameover; }, 120));
    EXPECT_TRUE(scene.glass->activeSelf());
}

}  // namespace
}  // namespace VelmarGame
