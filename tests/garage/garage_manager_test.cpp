// The garage: its opening, browsing at most once a second, what a locked and an owned car
// show, buying cars and paint slots, the palettes, the paint on the shared materials, the
// all-cars reward and leaving with a car that was only looked at.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "garage/garage_fixture.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "screens/fake_shop.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using namespace garagetest;
using velmar::GameObject;

// The garage's clock runs from the start of the app: a change is accepted once game time
// is past one second after the last one (the first only after the first second).
constexpr double kAfterDelay = 1.05;

// Browses to `car` from the car on show, one accepted change at a time.
void browseTo(GarageWorld& w, Garage& g, int car) {
    while (g.manager->carNo != car) {
        w.until(w.world.time().gameTime() + kAfterDelay);
        g.manager->ChangeCar(car > g.manager->carNo ? "right" : "left");
    }
}

// A garage opened on `stored` and browsed to `car`.
Garage openAt(GarageWorld& w, int car, const Stored& stored = {}) {
    Garage g = openGarage(w, stored);
    w.frames(1);
    browseTo(w, g, car);
    return g;
}

TEST(GarageSetUp, OpensOnTheFirstCarWithTheStartingCoinsWrittenOnce) {
    struct Case {
        const char* what;
        Stored stored;
        std::string counter;
        bool offer;
    };
    const Case cases[] = {
        {"empty store: the starting coins", {}, "500", true},
        {"coins spent to nothing", {{"TotalEarning", 0}}, "0", true},
        {"a negative total is kept", {{"TotalEarning", -40}}, "-40", true},
        {"all cars granted: no offer", {{"AllCars", 1}, {"TotalEarning", 7}}, "7", false},
        {"a flag other than 1 is no grant", {{"AllCars", 2}}, "500", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        GlobalValues::selectedCar = 3;
        Garage g = openGarage(w, c.stored);
        w.frames(1);
        EXPECT_EQ(g.coins->text(), c.counter);
        EXPECT_EQ(w.store->getInt("TotalEarning"), std::stoi(c.counter));
        EXPECT_EQ(g.offer->activeSelf(), c.offer);
        EXPECT_EQ(GlobalValues::selectedCar, 0);
        EXPECT_EQ(GarageManager::Instance.get(), g.manager);
        for (std::size_t i = 0; i < g.cars.size(); ++i) {
            EXPECT_EQ(g.cars[i]->activeSelf(), i == 0) << "car " << i;
            velmar::Vec3 at = g.cars[i]->transform().position();
            EXPECT_FLOAT_EQ(at.y, GarageManager::kCarShowHeight) << "car " << i;
            EXPECT_FLOAT_EQ(at.x, static_cast<float>(i)) << "car " << i;
            EXPECT_FLOAT_EQ(at.z, 2.0f) << "car " << i;
        }
        EXPECT_FALSE(g.left->activeSelf());
        EXPECT_TRUE(g.right->activeSelf());
        EXPECT_FALSE(g.buy->activeSelf());
        EXPECT_TRUE(g.design->activeSelf());
        // Each paint lock shows its slot's price.
        EXPECT_EQ(g.lockOf(5)->findChild("Price")->getComponent<velmar::Text>()->text(), "400");
    }
}

TEST(GarageBrowsing, ASecondChangeWithinASecondIsDroppedNotQueued) {
    struct Press {
        double t;
        const char* button;
        int carAfter;
    };
    const Press presses[] = {
        {0.5, "right", 0},  // inside the first second of the run
        {1.2, "right", 1},  {1.7, "right", 1},  // 0.5 s after the last change: dropped
        {2.4, "right", 2},  // 1.2 s after it: accepted
        {2.9, "left", 2},   {3.5, "left", 1},   {3.8, "up", 1},
        {4.6, "up", 0},     // any word but "right" goes back
    };
    GarageWorld w;
    Garage g = openGarage(w);
    for (const Press& p : presses) {
        SCOPED_TRACE(p.t);
        w.until(p.t);
        g.manager->ChangeCar(p.button);
        EXPECT_EQ(g.manager->carNo, p.carAfter);
        EXPECT_EQ(GlobalValues::selectedCar, p.carAfter);
        for (std::size_t i = 0; i < g.cars.size(); ++i) {
            EXPECT_EQ(g.cars[i]->activeSelf(), static_cast<int>(i) == p.carAfter);
        }
        // The bars follow the accepted changes only.
        EXPECT_EQ(g.specs.name->text(), "Car" + std::to_string(p.carAfter));
    }
}

TEST(GarageBrowsing, ArrowsHideAtBothEndsAndAChangePastThemGoesNowhere) {
    GarageWorld w;
    Garage g = openGarage(w);
    w.frames(1);
    w.until(kAfterDelay);
    g.manager->ChangeCar("left");
    EXPECT_EQ(g.manager->carNo, 0);
    EXPECT_FALSE(g.left->activeSelf());
    browseTo(w, g, 3);
    EXPECT_TRUE(g.left->activeSelf());
    EXPECT_FALSE(g.right->activeSelf());
    w.until(w.world.time().gameTime() + kAfterDelay);
    g.manager->ChangeCar("right");
    EXPECT_EQ(g.manager->carNo, 3);
    EXPECT_EQ(GlobalValues::selectedCar, 3);
    EXPECT_TRUE(g.cars[3]->activeSelf());
    browseTo(w, g, 2);
    EXPECT_TRUE(g.left->activeSelf());
    EXPECT_TRUE(g.right->activeSelf());
}

TEST(GarageBrowsing, ALockedCarShowsItsPriceAnOwnedOneItsDesignButtons) {
    struct Case {
        const char* what;
        int car;
        Stored stored;
        bool buy, design;
    };
    const Case cases[] = {
        {"not bought", 1, {}, true, false},
        {"bought", 1, {{"1UnlockCar", 1}}, false, true},
        // The two rules read the stored value apart: 1 hides the buy button, anything
        // but 0 shows the design buttons.
        {"an odd value 2", 2, {{"2UnlockCar", 2}}, true, true},
        {"a negative value", 2, {{"2UnlockCar", -1}}, true, true},
        {"a huge value", 2, {{"2UnlockCar", INT_MAX}}, true, true},
        {"another car's key", 2, {{"1UnlockCar", 1}}, true, false},
        {"all cars granted", 3, {{"AllCars", 1}}, false, true},
        {"all cars granted, key 0", 3, {{"AllCars", 1}, {"3UnlockCar", 0}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        Garage g = openAt(w, c.car, c.stored);
        EXPECT_EQ(g.buy->activeSelf(), c.buy);
        EXPECT_EQ(g.design->activeSelf(), c.design);
        EXPECT_EQ(g.price->text(), std::to_string(kCarPrice[static_cast<std::size_t>(c.car)]));
        EXPECT_EQ(GlobalValues::selectedCar, c.car) << "browsing chooses the car, bought or not";
    }
}

TEST(GarageBuying, EnoughCoinsBuyTheCarShortCoinsShakeTheLockAndStoreNothing) {
    struct Case {
        const char* what;
        int car;
        Stored stored;
        bool bought;
        int coinsAfter;
    };
    const Case cases[] = {
        {"exactly enough", 2, {{"TotalEarning", 3000}}, true, 0},
        {"one coin short", 2, {{"TotalEarning", 2999}}, false, 2999},
        {"the starting coins buy the first paid car", 1, {}, true, 0},
        {"a negative total buys nothing", 1, {{"TotalEarning", -100}}, false, -100},
        {"a huge total", 3, {{"TotalEarning", INT_MAX}}, true, INT_MAX - 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        Garage g = openAt(w, c.car, c.stored);
        const std::string key = std::to_string(c.car) + "UnlockCar";
        const velmar::Vec3 rest = g.buyLock->transform().localPosition();
        g.manager->BuyCar();
        EXPECT_EQ(w.store->getInt("TotalEarning"), c.coinsAfter);
        EXPECT_EQ(w.store->hasKey(key), c.bought);
        if (c.bought) {
            EXPECT_EQ(w.store->getInt(key), 1);
        }
        EXPECT_EQ(g.coins->text(), std::to_string(c.coinsAfter));
        EXPECT_EQ(g.buy->activeSelf(), !c.bought);
        EXPECT_EQ(g.design->activeSelf(), c.bought);
        // The lock jolts for 0.2 s and ends where it rests.
        float furthest = 0;
        const double end = w.world.time().gameTime() + 0.3;
        while (w.world.time().gameTime() < end) {
            w.frames(1);
            furthest = std::max(furthest,
                                glm::length(g.buyLock->transform().localPosition() - rest));
        }
        if (c.bought) {
            EXPECT_EQ(furthest, 0.0f);
        } else {
            EXPECT_GT(furthest, 0.05f);
            EXPECT_LE(furthest, 0.5f + 1e-4f) << "never further than the shake's strength";
        }
        EXPECT_EQ(g.buyLock->transform().localPosition(), rest);
    }
}

TEST(GarageBuying, QuickPressesWithShortCoinsNeverWalkTheLockOffItsPlace) {
    GarageWorld w;
    Garage g = openAt(w, 3, {{"TotalEarning", 10}});
    const velmar::Vec3 rest = g.buyLock->transform().localPosition();
    for (int press = 0; press < 5; ++press) {
        g.manager->BuyCar();
        w.frames(4);  // well inside the 0.2 s shake
    }
    w.until(w.world.time().gameTime() + 0.3);
    EXPECT_EQ(g.buyLock->transform().localPosition(), rest);
}

TEST(GaragePalettes, TheLocksShowWhatTheCarOnShowHasNotBought) {
    struct Case {
        const char* what;
        int car;
        Stored stored;
        std::vector<int> paintLocked, wheelLocked;
    };
    const Case cases[] = {
        {"car 0 has its first colour", 0, {}, {1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3}},
        {"car 3 has its first four", 3, {{"3UnlockCar", 1}}, {4, 5, 6, 7}, {0, 1, 2, 3}},
        {"slot 4 of car 3 bought", 3, {{"3UnlockCar", 1}, {"4Color3", 1}}, {5, 6, 7}, {0, 1, 2, 3}},
        {"another car's slot does not count", 3, {{"3UnlockCar", 1}, {"4Color2", 1}},
         {4, 5, 6, 7}, {0, 1, 2, 3}},
        {"a value other than 1 is not bought", 1, {{"1UnlockCar", 1}, {"5Color1", 2}},
         {2, 3, 4, 5, 6, 7}, {0, 1, 2, 3}},
        {"a wheel bought", 3, {{"3UnlockCar", 1}, {"1Wheel3", 1}}, {4, 5, 6, 7}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        Garage g = openAt(w, c.car, c.stored);
        w.press(g.paintTab);
        g.manager->HandlePallet("show");
        EXPECT_EQ(g.manager->pallet.get(), g.paint);
        EXPECT_EQ(g.lockedSlots(g.paint), c.paintLocked);
        w.press(g.wheelTab);
        g.manager->HandlePallet("show");
        EXPECT_EQ(g.manager->pallet.get(), g.wheels);
        EXPECT_EQ(g.lockedSlots(g.wheels), c.wheelLocked);
    }
}

TEST(GaragePalettes, SlotsPopUpOneAfterTheOtherAndGoAtOnce) {
    GarageWorld w;
    Garage g = openGarage(w);
    w.frames(1);
    w.press(g.paintTab);
    g.manager->HandlePallet("show");
    for (int i = 0; i < kPaintSlots; ++i) EXPECT_TRUE(g.slot(i)->activeSelf());
    const double shown = w.world.time().gameTime();
    w.until(shown + 0.3);
    EXPECT_GT(g.slot(0)->transform().localScale().x, 0.5f) << "the first slot pops at once";
    EXPECT_EQ(g.slot(7)->transform().localScale().x, 0.0f) << "the last waits 7/15 s";
    w.until(shown + 7.0 / 15 + 0.6);
    for (int i = 0; i < kPaintSlots; ++i) {
        EXPECT_EQ(g.slot(i)->transform().localScale(), velmar::Vec3(1, 1, 1)) << "slot " << i;
    }

    g.manager->HandlePallet("hide");
    for (int i = 0; i < kPaintSlots; ++i) EXPECT_FALSE(g.slot(i)->activeSelf());
    w.until(w.world.time().gameTime() + 0.6);
    EXPECT_EQ(g.slot(3)->transform().localScale(), velmar::Vec3(0, 0, 0));
    // Shown again at once: no pop left over from before fights the new one.
    g.manager->HandlePallet("show");
    w.until(w.world.time().gameTime() + 7.0 / 15 + 0.6);
    EXPECT_EQ(g.slot(7)->transform().localScale(), velmar::Vec3(1, 1, 1));
}

TEST(GaragePalettes, ATabThatNamesNoPaletteOpensNothing) {
    GarageWorld w;
    Garage g = openGarage(w);
    w.frames(1);
    GameObject* stray = w.object("Paint");
    stray->addComponent<velmar::Button>();
    for (const char* name : {"Paint", "7", "05Extra", "x0"}) {
        SCOPED_TRACE(name);
        stray->setName(name);
        w.press(stray);
        velmar::log::Capture log;
        g.manager->HandlePallet("show");
        EXPECT_EQ(log.count("warn"), 1) << log.text();
        EXPECT_FALSE(g.slot(0)->activeSelf());
    }
}

TEST(GaragePalettes, LocksFollowTheCarWhileThePaletteStaysOpen) {
    GarageWorld w;
    Garage g = openAt(w, 3, {{"2UnlockCar", 1}, {"3UnlockCar", 1}});
    w.press(g.paintTab);
    g.manager->HandlePallet("show");
    EXPECT_EQ(g.lockedSlots(g.paint), (std::vector<int>{4, 5, 6, 7}));
    browseTo(w, g, 2);
    EXPECT_EQ(g.lockedSlots(g.paint), (std::vector<int>{3, 4, 5, 6, 7}))
        << "car 2's fourth colour is not free";
}

TEST(GaragePaint, ASlotTintsBothMaterialsOfTheCarOnShowOverAThirdOfASecond) {
    GarageWorld w;
    Garage g = openAt(w, 1, {{"1UnlockCar", 1}});
    w.press(g.paintTab);
    g.manager->HandlePallet("show");
    w.frames(1);
    const velmar::Color target = paintColor(1);
    w.press(g.slot(1));
    g.manager->ChangeCarColor();
    const double painted = w.world.time().gameTime();
    w.until(painted + 0.15);
    const velmar::Color half = g.body[1]->color();
    EXPECT_GT(half.b, 0.05f);
    EXPECT_LT(half.b, target.b - 0.05f) << "linear, part of the way";
    w.until(painted + 0.35);
    EXPECT_EQ(g.body[1]->color(), target);
    EXPECT_EQ(g.other[1]->color(), target);
    for (std::size_t car : {0u, 2u, 3u}) {
        EXPECT_EQ(g.body[car]->color(), (velmar::Color{1, 0, 0, 1})) << "car " << car;
        EXPECT_EQ(g.other[car]->color(), (velmar::Color{0, 1, 0, 1})) << "car " << car;
    }
}

TEST(GaragePaint, ALockBuysItsSlotWithEnoughCoinsAndDoesNothingOtherwise) {
    struct Case {
        const char* what;
        int coins;
        bool bought;
        int coinsAfter;
    };
    const Case cases[] = {
        {"enough", 1000, true, 700},
        {"exactly the price", 300, true, 0},
        {"one coin short", 299, false, 299},
        {"a negative total", -5, false, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        Garage g = openAt(w, 3, {{"3UnlockCar", 1}, {"TotalEarning", c.coins}});
        w.press(g.paintTab);
        g.manager->HandlePallet("show");
        w.frames(1);
        const velmar::Color before = g.body[3]->color();
        w.press(g.lockOf(4));
        g.manager->ChangeCarColor();
        EXPECT_EQ(g.lockOf(4)->activeSelf(), !c.bought);
        EXPECT_EQ(w.store->getInt("TotalEarning"), c.coinsAfter);
        EXPECT_EQ(g.coins->text(), std::to_string(c.coinsAfter));
        EXPECT_EQ(w.store->hasKey("4Color3"), c.bought);
        w.frames(30);
        EXPECT_EQ(g.body[3]->color(), before) << "buying a slot paints nothing";
        if (!c.bought) continue;
        // Bought: the slot under the lock now paints.
        w.press(g.slot(4));
        g.manager->ChangeCarColor();
        w.frames(30);
        EXPECT_EQ(g.body[3]->color(), paintColor(4));
    }
}

TEST(GarageReward, TheAllCarsGrantOwnsTheCarOnShowAtOnce) {
    GarageWorld w;
    auto* shop = w.object("Shop")->addComponent<screentest::FakeShop>();
    Garage g = openGarage(w);
    w.frames(1);
    browseTo(w, g, 2);
    ASSERT_TRUE(g.buy->activeSelf());
    w.store->setInt("AllCars", 1);
    shop->onCarsUnlock.raise();
    EXPECT_FALSE(g.buy->activeSelf());
    EXPECT_TRUE(g.design->activeSelf()) << "neither buy nor design buttons would leave it bare";
    EXPECT_FALSE(g.offer->activeSelf());
    g.manager->SwitchScene("Menu");
    EXPECT_EQ(GlobalValues::selectedCar, 2) << "owned now: it is the car driven";

    g.manager->gameObject().setActive(false);
    EXPECT_FALSE(shop->onCarsUnlock.hasHandlers()) << "not listening while inactive";
}

TEST(GarageLeaving, ACarOnlyLookedAtLeavesTheLastOwnedCarShownAsTheOneDriven) {
    struct Case {
        const char* what;
        Stored stored;
        std::vector<int> route;  // cars shown, in order
        bool buyLast;
        int selectedAfter;
    };
    const Case cases[] = {
        {"an owned car on show", {{"1UnlockCar", 1}}, {1}, false, 1},
        {"past an owned car to a locked one", {{"1UnlockCar", 1}}, {1, 2}, false, 1},
        {"only car 0 owned", {}, {1, 2, 3}, false, 0},
        {"back from a locked car to an owned one", {{"1UnlockCar", 1}}, {1, 2, 3, 2, 1}, false, 1},
        {"bought just now", {{"TotalEarning", 3000}}, {1, 2}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        Garage g = openGarage(w, c.stored);
        w.frames(1);
        for (int car : c.route) browseTo(w, g, car);
        if (c.buyLast) g.manager->BuyCar();
        g.manager->SwitchScene("Menu");
        EXPECT_EQ(GlobalValues::selectedCar, c.selectedAfter);
        EXPECT_EQ(g.manager->lastOwnedCar(), c.selectedAfter);
        EXPECT_TRUE(g.manager->loading->activeSelf());
        const double left = w.now();
        w.untilReal(left + 0.25);
        EXPECT_EQ(w.scene(), "Menu");
    }
}

TEST(GarageLeaving, DriveOpensCrashModesLevelSelectionWhicheverModeWasPickedAndExitQuits) {
    for (int mode : {GameModes::Stunt, GameModes::Free}) {
        GarageWorld w;
        GlobalValues::selectedMode = mode;
        GlobalValues::sceneName = "StuntGamePlay";
        Garage g = openAt(w, 1, {{"1UnlockCar", 1}});
        g.manager->Drive();
        EXPECT_EQ(GlobalValues::selectedMode, GameModes::Crash);
        // A stunt level's result screen would otherwise send a crash win back to stunts.
        EXPECT_EQ(GlobalValues::sceneName, "Gameplay");
        w.untilReal(w.now() + 0.25);
        EXPECT_EQ(w.scene(), "LevelSelection");
        EXPECT_EQ(GlobalValues::selectedCar, 1);
    }
    GarageWorld w;
    Garage g = openGarage(w);
    w.frames(1);
    EXPECT_FALSE(velmar::services().quitRequested());
    g.manager->Exit();
    EXPECT_TRUE(velmar::services().quitRequested());
}

}  // namespace
}  // namespace VelmarGame
