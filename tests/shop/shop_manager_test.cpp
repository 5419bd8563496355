// The reward shop: an item bought with a watched ad (and not with one closed early), the
// reward table matched exactly, the pay-outs and the order of their events, the grant
// heard only while the shop is on screen, the last item paid again by a rewarded ad in an
// interstitial slot, the all-levels grant reaching the real level selection, and the
// balance at the store's largest value.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/core/world.h"
#include "screens/level_selection.h"
#include "shop/shop_world.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg::adstest {
namespace {

using VelmarGame::GlobalValues;
namespace SavedKeys = VelmarGame::SavedKeys;

int stored(AdsWorld& w, std::string_view key) {
    return w.store->getInt(key);
}

TEST(ShopManager, AFiveThousandAdWatchedToTheEndPaysExactly5000InTheShopAndTheMenu) {
    struct Case {
        const char* ads;  // how the simulated network behaves
        int paid;
    };
    const Case cases[] = {
        {"", 5000},
        {"watch=close-early", 0},
        {"fill=0", 0},
        {"display=fail", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--ads '") + c.ads + "'");
        AdsWorld w(AdsWorld::Network::Simulated, c.ads);
        w.store->setInt(SavedKeys::TotalEarning, 750);
        w.buildAdObjects();
        w.untilReal(1);  // the network is up and its ads are loaded
        ShopScreen s = makeShop(w);
        velmar::Text* menu = makeMenu(w);
        w.frames(1);
        ASSERT_EQ(s.balance->text(), "750") << "the stored balance until a pack comes";
        s.shop->ShowReward("5000");
        EXPECT_EQ(GlobalValues::rewardType, "5000");
        w.untilReal(w.now() + 10);
        EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 750 + c.paid);
        EXPECT_EQ(s.balance->text(), std::to_string(750 + c.paid));
        EXPECT_EQ(menu->text(), std::to_string(750 + c.paid)) << "the menu follows while it is on screen";
    }
}

TEST(ShopManager, AGrantPaysTheItemOfExactlyThePendingRewardType) {
    struct Case {
        const char* rewardType;
        int coins;  // added to the 750 stored
        int removeAds, allLvls, allCars;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"rads", 0, 1, 0, 0, {}},
        {"1000", 1000, 0, 0, 0, {"coins"}},
        {"5000", 5000, 0, 0, 0, {"coins"}},
        {"10000", 10000, 0, 0, 0, {"coins"}},
        {"ulvls", 0, 0, 1, 0, {"lvls"}},
        {"ucars", 0, 0, 0, 1, {"cars"}},
        // Not the shop's: free mode's car, the launch value, near misses.
        {"ucar", 0, 0, 0, 0, {}},
        {"doublecoins", 0, 0, 0, 0, {}},
        {"ULVLS", 0, 0, 0, 0, {}},
        {"01000", 0, 0, 0, 0, {}},
        {"1000 ", 0, 0, 0, 0, {}},
        {"", 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reward type '") + c.rewardType + "'");
        AdsWorld w;
        w.store->setInt(SavedKeys::TotalEarning, 750);
        AdObjects o = w.buildAdObjects();
        w.frames(1);
        makeShop(w);
        ShopEvents& events = ShopEvents::listen(w);
        GlobalValues::rewardType = c.rewardType;
        velmar::log::Capture capture;
        o.manager->GiveReward();  // as the network's grant reaches it
        EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 750 + c.coins);
        EXPECT_EQ(stored(w, SavedKeys::RemoveAds), c.removeAds);
        EXPECT_EQ(stored(w, SavedKeys::AllLvls), c.allLvls);
        EXPECT_EQ(stored(w, SavedKeys::AllCars), c.allCars);
        EXPECT_EQ(events.heard, c.heard);
        EXPECT_EQ(capture.count("info: Remove Ads"), c.removeAds);
        EXPECT_EQ(GlobalValues::rewardType, c.rewardType) << "the type stays pending";
    }
}

TEST(ShopManager, EverythingUnlocksCarsBeforeLevelsAndLeavesTheCoins) {
    AdsWorld w;
    w.store->setInt(SavedKeys::TotalEarning, 750);
    ShopScreen s = makeShop(w);
    ShopEvents& events = ShopEvents::listen(w);
    w.frames(1);
    velmar::log::Capture capture;
    s.shop->Everything();
    EXPECT_EQ(stored(w, SavedKeys::RemoveAds), 1);
    EXPECT_EQ(stored(w, SavedKeys::AllCars), 1);
    EXPECT_EQ(stored(w, SavedKeys::AllLvls), 1);
    EXPECT_EQ(events.heard, (std::vector<std::string>{"cars", "lvls"}));
    EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 750);
    EXPECT_EQ(s.balance->text(), "750");
    EXPECT_EQ(capture.count("info: Remove Ads"), 1);
}

TEST(ShopManager, TheBalanceAddsUpToTheStoresLargestValueAndNoFurther) {
    struct Case {
        int before;
        int pack;
        int after;
    };
    for (Case c : {Case{0, 1000, 1000}, Case{-200, 1000, 800}, Case{INT_MAX - 10000, 10000, INT_MAX},
                   Case{INT_MAX - 5, 10000, INT_MAX}, Case{INT_MAX, 1000, INT_MAX}}) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.pack));
        AdsWorld w;
        w.store->setInt(SavedKeys::TotalEarning, c.before);
        ShopScreen s = makeShop(w);
        ShopEvents& events = ShopEvents::listen(w);
        s.shop->CoinsPack(c.pack);
        EXPECT_EQ(stored(w, SavedKeys::TotalEarning), c.after);
        EXPECT_EQ(s.balance->text(), std::to_string(c.after));
        EXPECT_EQ(events.heard, std::vector<std::string>{"coins"});
    }
    // A shop without a balance of its own still stores the pack and announces it.
    AdsWorld w;
    ShopScreen s = makeShop(w, /*withBalance=*/false);
    ShopEvents& events = ShopEvents::listen(w);
    s.shop->CoinsPack(5000);
    EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 5000);
    EXPECT_EQ(events.heard, std::vector<std::string>{"coins"});
}

TEST(ShopManager, TheGrantIsHeardOnlyWhileTheShopIsOnScreen) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    ShopScreen s = makeShop(w);
    GlobalValues::rewardType = "1000";
    s.shop->gameObject().setActive(false);
    velmar::log::Capture capture;
    o.manager->GiveReward();
    EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 0) << "paid while the shop was away";
    EXPECT_EQ(capture.count("Grant Reward"), 1);
    s.shop->gameObject().setActive(true);
    o.manager->GiveReward();
    EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 1000) << "paid once back, and once only";
    w.world.destroyImmediate(&s.shop->gameObject());
    o.manager->GiveReward();
    EXPECT_EQ(stored(w, SavedKeys::TotalEarning), 1000) << "paid by a shop whose scene is gone";
}

TEST(ShopManager, WithoutAnAdManagerTheItemIsNotedAndNothingComesOrIsPaid) {
    AdsWorld w;
    w.buildAdObjects(2048);  // a low-memory device: no ad manager
    w.frames(1);
    ShopScreen s = makeShop(w);
    s.shop->ShowReward("rads");
    w.untilReal(w.now() + 7);
    EXPECT_EQ(GlobalValues::rewardType, "rads");
    EXPECT_TRUE(w.scripted.calls.empty()) << "the ad network was called";
    EXPECT_EQ(stored(w, SavedKeys::RemoveAds), 0);
}

// Every third ad slot is a rewarded ad, and the reward type is not cleared: watched to
// the end while the shop is on screen, it pays the last item again.
TEST(ShopManager, ARewardedAdInAnInterstitialSlotPaysTheLastItemAgain) {
    AdsWorld w(AdsWorld::Network::Simulated, "length=2");
    AdObjects o = w.buildAdObjects();
    w.untilReal(1);
    ShopScreen s = makeShop(w);
    s.shop->ShowReward("1000");
    w.untilReal(w.now() + 4);
    ASSERT_EQ(stored(w, SavedKeys::TotalEarning), 1000);
    for (int slot = 1; slot <= 3; ++slot) {
        o.manager->ShowIntrstitial();  // 1 s of overlay, the 2 s ad, closed 1 s later
        w.untilReal(w.now() + 5);
        EXPECT_EQ(stored(w, SavedKeys::TotalEarning), slot < 3 ? 1000 : 2000) << "after slot " << slot;
    }
    EXPECT_EQ(s.balance->text(), "2000");
}

// The all-levels reward granted twice, with the real level selection on screen: the flag
// stays 1, the event comes each time, and every level is open.
TEST(ShopManager, AllLevelsGrantedTwiceKeepsTheFlagAndOpensEveryLevel) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    makeShop(w);
    ShopEvents& events = ShopEvents::listen(w);
    GlobalValues::selectedMode = 0;
    velmar::GameObject* screen = w.world.createObject("LevelSelection");
    velmar::GameObject* levels = w.world.createObject("Levels", screen);
    for (int i = 0; i < 10; ++i) {
        w.world.createObject("Lock", w.world.createObject("Level", levels));
    }
    screen->setActive(false);
    screen->addComponent<VelmarGame::LevelSelection>()->lvls = levels;
    screen->setActive(true);
    auto openLevels = [&] {
        int open = 0;
        for (std::size_t i = 0; i < levels->childCount(); ++i) {
            if (!levels->child(i)->findChild("Lock")->activeSelf()) ++open;
        }
        return open;
    };
    ASSERT_EQ(openLevels(), 1) << "a fresh store opens the first level only";
    GlobalValues::rewardType = "ulvls";
    o.manager->GiveReward();
    o.manager->GiveReward();
    EXPECT_EQ(stored(w, SavedKeys::AllLvls), 1);
    EXPECT_EQ(events.heard, (std::vector<std::string>{"lvls", "lvls"}));
    EXPECT_EQ(openLevels(), 10);
    EXPECT_EQ(stored(w, SavedKeys::TotalLvlUnlock), 9);
}

}  // namespace
}  // namespace VelmarPkg::adstest
