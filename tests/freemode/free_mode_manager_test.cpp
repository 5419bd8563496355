// The free-mode manager: set-up at play start, the key quota, the wreck and its revive
// screen, the level and car indices across loads, and the rewarded next car.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "ads/pkg_manager.h"
#include "crash/mode_links.h"
#include "freemode/free_mode_caption.h"
#include "freemode/free_mode_world.h"
#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/tween/tweens.h"
#include "platform/tween/typed_tweens.h"
#include "platform/ui/text.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

using namespace freetest;

void freeMode(int level = 0, int car = 0) {
    resetGlobalValues();
    VelmarPkg::PkgManager::resetLaunch();
    GlobalValues::selectedMode = GameModes::Free;
    GlobalValues::freeModeLvl = level;
    GlobalValues::activeCar = car;
}

// Picks up key k of the current level as the car's trigger handler does.
void pickUp(FreeModeWorld& w, int k) {
    w.s.key(GlobalValues::freeModeLvl, k)->setActive(false);
    w.s.manager->ShowUIKey();
}

// ---- play start -------------------------------------------------------------------------

TEST(FreeModeStart, CarOnTheSpawnPointOnlyTheCurrentLevelAndASlotPerKey) {
    freeMode(3, 1);
    GlobalValues::isGameover = true;  // left so by the scene before
    FreeModeWorld w;
    const FreeModeScene& s = w.s;
    EXPECT_FALSE(GlobalValues::isGameover) << "cleared when the manager is created";
    EXPECT_EQ(freeModeManager::instence.get(), s.manager);
    EXPECT_EQ(FreeModeLink::current(), s.manager);

    EXPECT_EQ(s.activeCar(), 1);
    GameObject* car = s.cars->child(1);
    EXPECT_EQ(s.manager->activePlayerCar.get(), car);
    EXPECT_EQ(s.manager->playerCarObject(), car);
    EXPECT_EQ(car->transform().position(), kSpawn);
    EXPECT_NEAR(car->transform().eulerAngles().y, 60, 1e-3) << "the car keeps its rotation";

    EXPECT_EQ(s.activeCount(s.levels), 1);
    EXPECT_TRUE(s.level(3)->activeSelf());
    const auto& keys = s.manager->GetKeysList();
    ASSERT_EQ(keys.size(), 6u);
    for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(keys[k].get(), s.level(3)->child(k));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.slots->child(i)->activeSelf(), i < 6) << "slot " << i;
    EXPECT_EQ(s.activeCount(s.marks), 0);
    EXPECT_EQ(s.manager->keyCount, 0);
}

TEST(FreeModeStart, PastTheLastCarEachLoadDrawsARandomCar) {
    std::set<int> seen;
    for (int load = 0; load < 24; ++load) {
        freeMode(0, load % 2 == 0 ? 3 : 40);  // at the count of cars, and well beyond it
        velmar::random().seed(1000 + static_cast<std::uint64_t>(load));
        FreeModeWorld w;
        const int car = w.s.activeCar();
        ASSERT_GE(car, 0) << "exactly one car is in play";
        ASSERT_LT(car, 3);
        EXPECT_EQ(w.s.cars->child(static_cast<std::size_t>(car))->transform().position(), kSpawn);
        EXPECT_EQ(GlobalValues::activeCar, load % 2 == 0 ? 3 : 40) << "the index is left as it is";
        seen.insert(car);
    }
    EXPECT_EQ(seen.size(), 3u) << "every car comes up over the loads";
}

// The caption names the level from 1 and the keys it needs, not the keys it holds.
TEST(FreeModeStart, TheCaptionNamesTheLevelAndTheKeysItNeeds) {
    freeMode(3);
    FreeModeWorld w;
    GameObject* captionObject = w.world.createObject("Caption");
    auto* text = captionObject->addComponent<velmar::Text>();
    auto* caption = captionObject->addComponent<FreeModeCaption>();
    caption->label = text;
    w.frames(1);
    EXPECT_EQ(text->text(), "Level 4: 4 keys to find") << "level 3 holds six key objects";
    EXPECT_EQ(caption->captionFor(0), "Level 1: 1 key to find");
    caption->caption = "{keys}";  // a caption without the level
    EXPECT_EQ(caption->captionFor(5), "6 keys");
}

// ---- keys -------------------------------------------------------------------------------

TEST(FreeModeKeys, LevelNIsCompleteAfterNPlusOneKeysHoweverManyItHolds) {
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        freeMode(level);
        FreeModeWorld w;
        const int keysHeld = static_cast<int>(w.s.level(level)->childCount());
        for (int k = 0; k < level; ++k) {
            pickUp(w, k);
            EXPECT_FALSE(GlobalValues::isGameover);
            EXPECT_FALSE(w.s.complete->enabled());
        }
        pickUp(w, level);
        EXPECT_TRUE(GlobalValues::isGameover);
        EXPECT_TRUE(w.s.complete->enabled());
        EXPECT_TRUE(w.s.completePanel->activeSelf());
        for (int i = 0; i < 8; ++i) EXPECT_EQ(w.s.marks->child(i)->activeSelf(), i <= level);

        // The rest of the level's keys still hide when driven through, and count nothing.
        for (int k = level + 1; k < keysHeld; ++k) pickUp(w, k);
        EXPECT_EQ(w.s.manager->keyCount, level + 1);
        EXPECT_EQ(w.s.activeCount(w.s.marks), level + 1);
    }
}

TEST(FreeModeKeys, KeysAfterAWreckChangeNoCounter) {
    freeMode(3);
    FreeModeWorld w;
    pickUp(w, 0);
    w.s.manager->crash();
    pickUp(w, 1);
    pickUp(w, 2);
    pickUp(w, 3);
    EXPECT_EQ(w.s.manager->keyCount, 1);
    EXPECT_EQ(w.s.activeCount(w.s.marks), 1);
    EXPECT_FALSE(w.s.complete->enabled());
}

// ---- the wreck --------------------------------------------------------------------------

TEST(FreeModeWreck, BrokenGlassThenTheReviveScreenThreeRealSecondsLater) {
    freeMode(1);
    FreeModeWorld w;
    w.world.time().setScale(0.1f);  // slow motion does not stretch the wait
    const double at = w.now();
    w.s.manager->crash();
    EXPECT_TRUE(GlobalValues::isGameover);
    EXPECT_TRUE(w.s.glass->activeSelf());
    w.untilReal(at + 1.5);
    w.s.manager->crash();  // a second report during the wait
    w.untilReal(at + 3 - 2 * kFrame);
    EXPECT_FALSE(w.s.revive->enabled());
    EXPECT_TRUE(w.s.drive->enabled());
    w.untilReal(at + 3 + 2 * kFrame);
    EXPECT_FALSE(w.s.drive->enabled());
    EXPECT_TRUE(w.s.revive->enabled());
    EXPECT_TRUE(w.s.revivePanel->activeSelf());

    // Had the second report started its own wait, it would end now and show it again.
    w.s.revivePanel->setActive(false);
    w.untilReal(at + 5);
    EXPECT_FALSE(w.s.revivePanel->activeSelf());
}

TEST(FreeModeWreck, AWreckAfterTheLevelIsCompleteIsIgnored) {
    freeMode(0);
    FreeModeWorld w;
    pickUp(w, 0);
    const double at = w.now();
    w.s.manager->crash();
    w.untilReal(at + 4);
    EXPECT_FALSE(w.s.glass->activeSelf());
    EXPECT_FALSE(w.s.revive->enabled());
    EXPECT_TRUE(w.s.drive->enabled());
    EXPECT_TRUE(w.s.complete->enabled());
}

// ---- levels, cars and scenes --------------------------------------------------------------

TEST(FreeModeLevels, NextCountsUpThenDrawsARandomLevelAfterTheLast) {
    freeMode();
    FreeModeWorld w;
    for (int from = 0; from < 5; ++from) {
        GlobalValues::freeModeLvl = from;
        w.s.manager->Next();
        EXPECT_EQ(GlobalValues::freeModeLvl, from + 1);
    }
    EXPECT_TRUE(w.s.level(0)->activeSelf()) << "Next loads nothing";
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        GlobalValues::freeModeLvl = 5;
        w.s.manager->Next();
        ASSERT_GE(GlobalValues::freeModeLvl, 0);
        ASSERT_LT(GlobalValues::freeModeLvl, 6);
        drawn.insert(GlobalValues::freeModeLvl);
    }
    EXPECT_EQ(drawn.size(), 6u) << "level 5 itself included";
}

class FreeModeScenes : public ::testing::Test {
protected:
    void SetUp() override {
        auto error = registry.load();
        ASSERT_FALSE(error) << *error;
    }
    // Frames until the scene manager has swapped `name` in; a background load parses on
    // a worker thread, so this also gives that thread wall-clock time.
    static bool waitForScene(FreeModeWorld& w, velmar::SceneManager& scenes, const std::string& name) {
        for (int i = 0; i < 5000 && scenes.currentScene() != name; ++i) {
            w.frames(1);
            if (scenes.loading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return scenes.currentScene() == name;
    }
    velmar::SceneRegistry registry{std::string(VELMAR_SOURCE_DIR) + "/tests/freemode/fixtures"};
};

TEST_F(FreeModeScenes, OnlyTheMenuResetsTheLevelAndCar) {
    struct Case {
        const char* scene;
        int level, car;
    };
    for (Case c : {Case{"Menu", 0, 0}, Case{"FreeMode", 4, 2}, Case{"Nowhere", 4, 2}}) {
        SCOPED_TRACE(c.scene);
        freeMode(4, 2);
        FreeModeWorld w;
        velmar::SceneManager scenes(w.world, registry);
        velmar::log::Capture log;
        w.s.manager->SwitchScene(c.scene);
        EXPECT_EQ(GlobalValues::freeModeLvl, c.level);
        EXPECT_EQ(GlobalValues::activeCar, c.car);
        if (std::string(c.scene) == "Nowhere") {
            w.frames(5);
            EXPECT_TRUE(log.contains("Nowhere")) << "refused with a line; the scene plays on";
            EXPECT_TRUE(freeModeManager::instence);
        } else {
            EXPECT_TRUE(waitForScene(w, scenes, c.scene));
        }
    }
}

TEST_F(FreeModeScenes, ResetNowLoadsNothingAndSaveMeRestartsTheSameLevelAndCarAtOnce) {
    freeMode(2, 1);
    FreeModeWorld w;
    velmar::SceneManager scenes(w.world, registry);
    w.s.manager->ResetNow();
    EXPECT_EQ(GlobalValues::freeModeLvl, 0);
    EXPECT_EQ(GlobalValues::activeCar, 0);
    w.frames(3);
    EXPECT_FALSE(scenes.loading());

    GlobalValues::freeModeLvl = 2;
    GlobalValues::activeCar = 1;
    w.s.reviveBar->setFillAmount(1);
    velmar::tweenFill(*w.s.reviveBar, 0, 2);
    w.frames(30);
    const float fill = w.s.reviveBar->fillAmount();
    ASSERT_GT(fill, 0.2f);
    ASSERT_LT(fill, 0.9f);
    w.s.manager->SaveMe();
    EXPECT_FALSE(velmar::Tweens::of(w.world).isTweening(*w.s.reviveBar));
    EXPECT_FLOAT_EQ(w.s.reviveBar->fillAmount(), fill) << "stopped where it stood";
    EXPECT_TRUE(scenes.loading()) << "loaded at once, in this frame";
    w.frames(1);
    EXPECT_EQ(scenes.currentScene(), "FreeMode");
    EXPECT_EQ(GlobalValues::freeModeLvl, 2);
    EXPECT_EQ(GlobalValues::activeCar, 1);
}

// ---- the rewarded next car ------------------------------------------------------------------

TEST_F(FreeModeScenes, AUcarPayOutMovesToTheNextCarAndStaysArmed) {
    freeMode(3, 0);
    FreeModeWorld w;
    velmar::SceneManager scenes(w.world, registry);

    GlobalValues::rewardType = "doublecoins";  // another screen's reward
    VelmarPkg::PkgManager::grantReward.raise();
    EXPECT_EQ(GlobalValues::activeCar, 0);
    w.frames(3);
    EXPECT_FALSE(scenes.loading());

    GlobalValues::rewardType = "ucar";
    VelmarPkg::PkgManager::grantReward.raise();
    EXPECT_EQ(GlobalValues::activeCar, 1);
    EXPECT_EQ(GlobalValues::rewardType, "ucar") << "not cleared";
    VelmarPkg::PkgManager::grantReward.raise();  // a later pay-out moves on again
    EXPECT_EQ(GlobalValues::activeCar, 2);
    EXPECT_EQ(GlobalValues::freeModeLvl, 3);
    EXPECT_TRUE(waitForScene(w, scenes, "FreeMode"));
}

TEST(FreeModeReward, OnlyAnEnabledManagerListensAndWithoutAnAdManagerNoAdIsAsked) {
    freeMode();
    FreeModeWorld w;
    w.s.manager->WatchReward();
    EXPECT_EQ(GlobalValues::rewardType, "doublecoins") << "no ad manager: nothing happens";

    w.s.manager->setEnabled(false);
    GlobalValues::rewardType = "ucar";
    VelmarPkg::PkgManager::grantReward.raise();
    EXPECT_EQ(GlobalValues::activeCar, 0);
    w.s.manager->setEnabled(true);
    VelmarPkg::PkgManager::grantReward.raise();
    EXPECT_EQ(GlobalValues::activeCar, 1);
}

}  // namespace
}  // namespace VelmarGame
