// The stunt manager: set-up from the game state and the stored car index (and what it
// does with values the scene does not have), the weather and its fog, the revive
// prompt's countdown, revivals at a checkpoint or the start, the next car after a
// wreck, and the pause.
#include <gtest/gtest.h>

#include <optional>

#include "platform/app/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "screens/saved_ints.h"
#include "state/global_values.h"
#include "stunt/lock_at.h"
#include "stunt/stunt_world.h"

namespace VelmarGame {
namespace {

using namespace stunttest;

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

float yawOf(const GameObject* o) {
    return velmar::eulerFromQuat(o->transform().rotation()).y;
}

// ---- set-up -----------------------------------------------------------------------------

TEST(StuntSetUp, BuildsTheChosenLevelAndPutsTheCarOnItsStart) {
    StuntWorld s;
    GlobalValues::selectedLevel = 1;
    s.load();
    EXPECT_EQ(StuntGameManger::instence.get(), s.manager);
    EXPECT_TRUE(s.driveCanvas->enabled());
    EXPECT_FALSE(s.revivePanel->enabled());
    GameObject* level = s.level();
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level, s.templates[1]);  // a copy, standing on its own
    EXPECT_EQ(level->parent(), nullptr);
    EXPECT_TRUE(level->activeInHierarchy());
    EXPECT_FALSE(s.templates[1]->activeInHierarchy());
    GameObject* car = s.currentCar();
    ASSERT_EQ(car, s.cars->child(0));
    EXPECT_TRUE(car->activeSelf());
    EXPECT_FALSE(s.cars->child(1)->activeSelf());
    expectNear(car->transform().position(), {100, 1, 5});
    EXPECT_NEAR(yawOf(car), 30, 0.01);
}

// The stunt car is the stored one; with none stored car 0 is taken and stored. Values
// the scene does not have (the index only grows as wrecked cars are revived) come round
// to car 0, and only a value play cannot reach is reported.
TEST(StuntSetUp, CarComesFromTheStoredIndex) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int car;
        int storedAfter;
        bool warned;
    };
    const Case cases[] = {
        {"none stored", std::nullopt, 0, 0, false},
        {"the second car", 1, 1, 1, false},
        {"one past the last: round to the first", 3, 0, 0, false},
        {"far past the last", 57, 0, 0, true},
        {"negative", -2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StuntWorld s;
        if (c.stored) SavedInts::set("activecar", *c.stored);
        GlobalValues::selectedCar = 2;  // the garage's choice does not count here
        velmar::log::Capture log;
        s.load();
        EXPECT_EQ(GlobalValues::selectedCar, c.car);
        EXPECT_EQ(s.currentCar(), s.cars->child(static_cast<std::size_t>(c.car)));
        EXPECT_TRUE(SavedInts::has("activecar"));
        EXPECT_EQ(SavedInts::get("activecar"), c.storedAfter);
        EXPECT_EQ(log.count("StuntGameManger"), c.warned ? 1 : 0) << log.text();
    }
}

TEST(StuntSetUp, LevelOrWeatherOutOfRangeFallsBackWithOneWarning) {
    struct Case {
        const char* name;
        int level, weather;
        int levelUsed, skyUsed;
    };
    const Case cases[] = {
        {"level past the last", 9, 1, 0, 1},
        {"negative level", -1, 1, 0, 1},
        {"weather past the last", 0, 7, 0, 1},
        {"negative weather", 1, -3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StuntWorld s;
        GlobalValues::selectedLevel = c.level;
        GlobalValues::weather = c.weather;
        velmar::log::Capture log;
        s.load();
        EXPECT_EQ(log.count("StuntGameManger"), 1) << log.text();
        ASSERT_NE(s.level(), nullptr);
        expectNear(s.currentCar()->transform().position(),
                   {100.0f * static_cast<float>(c.levelUsed), 1, 5});
        for (std::size_t i = 0; i < s.skies.size(); ++i) {
            EXPECT_EQ(s.skies[i]->activeSelf(), static_cast<int>(i) == c.skyUsed);
        }
    }
}

// ---- weather ------------------------------------------------------------------------------

TEST(StuntWeather, EachRecordShowsItsSkyFogAndParticles) {
    for (int weather = 0; weather < 3; ++weather) {
        SCOPED_TRACE("weather " + std::to_string(weather));
        StuntWorld s;
        GlobalValues::weather = weather;
        s.load();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.skies[static_cast<std::size_t>(i)]->activeSelf(), i == weather);
        EXPECT_EQ(velmar::RenderSettings::of(s.world).fog.enabled, weather > 0);
        EXPECT_EQ(s.rain->activeSelf(), weather == 2);
    }
}

TEST(StuntWeather, FogChangedElsewhereIsRestoredWithinAFrame) {
    StuntWorld s;
    GlobalValues::weather = 1;  // fog on
    s.load();
    s.frames(2);
    velmar::RenderSettings::of(s.world).fog.enabled = false;
    s.frames(1);
    EXPECT_TRUE(velmar::RenderSettings::of(s.world).fog.enabled);
}

// ---- the revive prompt --------------------------------------------------------------------

TEST(StuntRevivePrompt, CountdownEndsTheLevelLostAfterFiveSecondsOfGameTime) {
    StuntWorld s;
    s.load();
    s.frames(1);
    GlobalValues::isWinner = true;
    const double start = s.world.time().gameTime();
    s.manager->crashCar();
    EXPECT_TRUE(s.revivePanel->enabled());
    EXPECT_FALSE(s.driveCanvas->enabled());
    s.untilGame(start + 2.5);
    EXPECT_GT(s.reviveBar->fillAmount(), 0.05f);
    EXPECT_LT(s.reviveBar->fillAmount(), 0.95f);
    s.untilGame(start + 4.9);
    EXPECT_TRUE(s.loaded.empty());
    s.untilGame(start + 5.1);
    ASSERT_EQ(s.loaded, std::vector<std::string>{"Gameover"});
    // Written before the result screen came in, so it shows the loss and leads back here.
    EXPECT_EQ(s.stateAtLoad[0], std::make_pair(false, std::string("StuntGamePlay")));
}

TEST(StuntRevivePrompt, EachCallStartsOneMoreCountdownAndTheFirstToEndLoses) {
    StuntWorld s;
    s.load();
    s.frames(1);
    const double start = s.world.time().gameTime();
    s.manager->crashCar();
    s.untilGame(start + 1);
    s.manager->crashCar();
    EXPECT_TRUE(velmar::Tweens::of(s.world).isTweening(*s.reviveBar));
    s.untilGame(start + 5.1);
    EXPECT_EQ(s.loaded, std::vector<std::string>{"Gameover"});
}

TEST(StuntRevivePrompt, TwoFailZonesStartTwoCountdownsOnTheSameBar) {
    StuntWorld s;
    s.load();
    s.frames(1);
    s.manager->crashCar();
    s.manager->crashCar();
    EXPECT_EQ(velmar::Tweens::of(s.world).kill(*s.reviveBar), 2);
}

// A revival stops the countdown (no loss follows from it) and fills the bar again, so the
// next failure counts down a full five seconds.
TEST(StuntRevival, WithoutCheckpointACopyStartsAtTheStartAndTheCountdownStops) {
    StuntWorld s;
    s.load();
    s.frames(1);
    GameObject* original = s.currentCar();
    original->transform().setPosition({3, 1, 70});
    s.manager->crashCar();
    s.untilGame(3);
    s.manager->ReviveMe("StuntGamePlay");
    GameObject* copy = s.currentCar();
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_FALSE(original->activeSelf());
    EXPECT_EQ(original->parent(), s.cars);  // left in the scene, inactive
    expectNear(copy->transform().position(), {0, 1, 5});
    EXPECT_NEAR(yawOf(copy), 30, 0.01);
    EXPECT_FLOAT_EQ(s.reviveBar->fillAmount(), 1);
    EXPECT_FALSE(s.revivePanel->enabled());
    EXPECT_TRUE(s.driveCanvas->enabled());

    s.untilGame(9);
    EXPECT_TRUE(s.loaded.empty()) << "the stopped countdown still ended the level";
    const double again = s.world.time().gameTime();
    s.manager->crashCar();
    s.untilGame(again + 4.9);
    EXPECT_TRUE(s.loaded.empty());
    EXPECT_GT(s.reviveBar->fillAmount(), 0);
    s.untilGame(again + 5.1);
    EXPECT_EQ(s.loaded, std::vector<std::string>{"Gameover"});
}

TEST(StuntRevival, AtTheLastCheckpointEntered) {
    StuntWorld s;
    s.load();
    s.frames(1);
    GlobalValues::checkPoint = s.checkPoint(1);
    s.manager->crashCar();
    s.manager->ReviveMe("StuntGamePlay");
    GameObject* copy = s.currentCar();
    expectNear(copy->transform().position(), s.checkPoint(1)->transform().position());
    EXPECT_NEAR(yawOf(copy), 320, 0.01);
}

TEST(StuntRevival, AWreckedCarIgnoresTheCheckpointAndMovesOnToTheNextCar) {
    StuntWorld s;
    SavedInts::set("activecar", 1);
    s.load();
    s.frames(1);
    GlobalValues::checkPoint = s.checkPoint(0);
    s.stuntOf(s.currentCar())->damage = 0;
    const std::size_t carsBefore = s.allCars().size();
    s.manager->crashCar();
    s.manager->ReviveMe("StuntGamePlay");
    EXPECT_EQ(GlobalValues::selectedCar, 2);
    EXPECT_EQ(SavedInts::get("activecar"), 2);
    EXPECT_EQ(s.allCars().size(), carsBefore);  // no copy on the course
    s.frames(1);
    EXPECT_EQ(s.loaded, std::vector<std::string>{"StuntGamePlay"});
    s.untilGame(8);
    EXPECT_EQ(s.loaded, std::vector<std::string>{"StuntGamePlay"}) << "the countdown went on";
}

// Every revival copies the car placed at level start, as it was when it was first
// replaced: what the copy in play went through is not carried over.
TEST(StuntRevival, TheSecondRevivalCopiesTheOriginalCarAgain) {
    StuntWorld s;
    s.load();
    s.frames(1);
    GameObject* original = s.currentCar();
    s.stuntOf(original)->damage = 5;
    s.manager->ReviveMe("StuntGamePlay");
    GameObject* first = s.currentCar();
    EXPECT_EQ(s.stuntOf(first)->damage, 5);
    s.stuntOf(first)->damage = 2;
    s.stuntOf(first)->Smoke->setActive(true);
    s.frames(1);
    s.manager->ReviveMe("StuntGamePlay");
    GameObject* second = s.currentCar();
    ASSERT_NE(second, first);
    EXPECT_EQ(s.stuntOf(second)->damage, 5);
    EXPECT_FALSE(s.stuntOf(second)->Smoke->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(original->activeSelf());
}

TEST(StuntCarIndex, HandleActiveCarAddsAndStoresWithoutBound) {
    StuntWorld s;
    s.load();
    s.manager->handleActiveCar(1);
    s.manager->handleActiveCar(5);
    EXPECT_EQ(GlobalValues::selectedCar, 6);
    EXPECT_EQ(SavedInts::get("activecar"), 6);
    EXPECT_EQ(StuntGameManger::count, 0);
}

// ---- the look-at camera ------------------------------------------------------------------

TEST(StuntLockAt, TurnsToTheCarInPlayEveryFrameRevivedCopiesToo) {
    StuntWorld s;
    s.load();
    GameObject* camera = s.world.createObject("LookCamera");
    camera->transform().setPosition({20, 10, -30});
    camera->addComponent<velmar::Camera>();
    camera->addComponent<LockAt>();
    auto facing = [&](GameObject* car) {
        Vec3 to = glm::normalize(car->transform().position() - camera->transform().position());
        return glm::dot(to, camera->transform().forward());
    };
    velmar::log::setMinimumLevel(velmar::log::Level::Debug);
    velmar::log::Capture log;
    s.frames(2);
    EXPECT_NEAR(facing(s.currentCar()), 1, 1e-4);
    GlobalValues::checkPoint = s.checkPoint(1);
    s.manager->ReviveMe("StuntGamePlay");  // the copy stands elsewhere
    s.frames(1);
    velmar::log::setMinimumLevel(velmar::log::Level::Info);
    EXPECT_NEAR(facing(s.currentCar()), 1, 1e-4);
    EXPECT_EQ(log.count("Camera Look"), 3);
}

// ---- pause ----------------------------------------------------------------------------------

TEST(StuntPause, HoldsGameTimeBehindThePanelAndResumeGivesItBack) {
    StuntWorld s;
    s.load();
    s.frames(1);
    s.manager->crashCar();
    s.frames(30);
    const float fill = s.reviveBar->fillAmount();
    s.manager->Pause();
    EXPECT_TRUE(s.pausePanel->activeSelf());
    EXPECT_EQ(s.world.time().timeScale(), 0);
    s.frames(600);
    EXPECT_FLOAT_EQ(s.reviveBar->fillAmount(), fill);  // the countdown waits too
    EXPECT_TRUE(s.loaded.empty());
    s.manager->Resume();
    EXPECT_FALSE(s.pausePanel->activeSelf());
    EXPECT_EQ(s.world.time().timeScale(), 1);
    s.frames(2);
    EXPECT_LT(s.reviveBar->fillAmount(), fill);
}

}  // namespace
}  // namespace VelmarGame
