// Ad pacing: the memory check, the manager's start-up, the rate-us share, interstitials
// switched off, the overlay around each slot in real time, every third slot rewarded,
// and the grant relayed to the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_world.h"
#include "ads/loading_spinner.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg::adstest {
namespace {

using velmar::ads::AdEventKind;
using velmar::ads::AdFormat;
using VelmarGame::GlobalValues;

TEST(RamDetector, AtOrBelow2048MBThereIsNoAdObjectAndNoSdkCall) {
    struct Case {
        int memoryMB;
        bool low;
    };
    for (Case c : {Case{1024, true}, Case{2048, true}, Case{2049, false}, Case{8192, false}}) {
        SCOPED_TRACE(std::to_string(c.memoryMB) + " MB");
        AdsWorld w;
        AdObjects o = w.buildAdObjects(c.memoryMB);
        w.untilReal(1);
        EXPECT_EQ(GlobalValues::isLowRam, c.low);
        EXPECT_EQ(o.pkgManagerObject->activeSelf(), !c.low);
        EXPECT_EQ(o.overlayObject->activeSelf(), !c.low);
        EXPECT_EQ(static_cast<bool>(PkgManager::Instance), !c.low);
        EXPECT_EQ(static_cast<bool>(AdsLoadCanvas::Instance), !c.low);
        EXPECT_EQ(VelmarGame::AdManagerLink::current() != nullptr, !c.low);
        if (c.low) {
            EXPECT_TRUE(w.scripted.calls.empty()) << "the ad network was called";
            EXPECT_FALSE(std::filesystem::exists(w.analytics->logPath())) << "analytics was started";
        } else {
            EXPECT_EQ(w.scripted.calls,
                      (std::vector<std::string>{"init-handler", "sdk-key key", "test-devices device",
                                                "initialize"}));
        }
        // The ad objects outlive the first scene only when they came up.
        w.world.unloadScene();
        w.frames(1);
        EXPECT_EQ(w.world.find("PkgManager") != nullptr, !c.low);
        EXPECT_EQ(w.world.find("AdsLoadCanvas") != nullptr, !c.low);
    }
}

TEST(PkgManager, StartUpKeepsTheScreenOnAt60FramesAndASecondCopyRemovesItself) {
    AdsWorld w;
    AdObjects first = w.buildAdObjects();
    w.frames(1);
    const velmar::AppServices& app = velmar::services();
    EXPECT_EQ(app.vSyncCount(), 0);
    EXPECT_EQ(app.targetFrameRate(), 60);
    EXPECT_EQ(app.sleepTimeout(), velmar::AppServices::kSleepNever);
    ASSERT_EQ(PkgManager::Instance.get(), first.manager);

    // A later scene carries the objects again.
    AdObjects second = w.buildAdObjects();
    velmar::Handle<velmar::GameObject> copy = second.pkgManagerObject;
    velmar::Handle<velmar::GameObject> overlayCopy = second.overlayObject;
    w.frames(1);
    EXPECT_FALSE(copy) << "the later PkgManager's object is gone";
    EXPECT_FALSE(overlayCopy) << "the later AdsLoadCanvas's object is gone";
    EXPECT_EQ(PkgManager::Instance.get(), first.manager);
    EXPECT_EQ(AdsLoadCanvas::Instance.get(), first.overlay);
}

TEST(PkgManager, ShowLogsSwitchesTheGamesLogOnOrOff) {
    for (bool show : {false, true}) {
        AdsWorld w;
        {
            velmar::World::BuildScope scope(w.world);
            w.world.createObject("PkgManager")->addComponent<PkgManager>()->showLogs = show;
        }
        velmar::log::Capture capture;
        velmar::log::info("a line");
        EXPECT_EQ(capture.count("a line"), show ? 1 : 0);
    }
}

// Plays `requests` interstitial requests, each given the 1.5 s of its ad sequence.
void request(AdsWorld& w, PkgManager& manager, int requests) {
    for (int i = 0; i < requests; ++i) {
        manager.ShowIntrstitial();
        w.untilReal(w.now() + 1.6);
    }
}

TEST(PkgManager, TheRateUsDialogTakesEveryFourthRequestUntilTheGameIsRated) {
    struct Case {
        const char* name;
        bool dialog;
        int isRate, removeAds;
        int shown;      // requests that showed the dialog
        int slots;      // requests that reached the ad sequence
        int counted;    // rateUsCounter at the end
    };
    const Case cases[] = {
        {"a dialog, not rated", true, 0, 0, 3, 9, 12},
        {"rated: every request reaches the ads, still counted", true, 1, 0, 0, 12, 12},
        {"no dialog: nothing counted", false, 0, 0, 0, 12, 0},
        {"ads removed: the dialog still comes, no sequence", true, 0, 1, 3, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.store->setInt(VelmarGame::SavedKeys::IsRate, c.isRate);
        w.store->setInt(VelmarGame::SavedKeys::RemoveAds, c.removeAds);
        AdObjects o = w.buildAdObjects();
        FakeRateUsDialog* dialog = nullptr;
        if (c.dialog) dialog = w.world.createObject("RateUs")->addComponent<FakeRateUsDialog>();
        w.frames(1);
        std::vector<int> dialogRequests;
        for (int i = 1; i <= 12; ++i) {
            const int before = dialog ? dialog->shown : 0;
            request(w, *o.manager, 1);
            if (dialog && dialog->shown > before) dialogRequests.push_back(i);
        }
        EXPECT_EQ(static_cast<int>(dialogRequests.size()), c.shown);
        if (c.shown) {
            EXPECT_EQ(dialogRequests, (std::vector<int>{4, 8, 12}));
        }
        EXPECT_EQ(o.manager->adCount(), c.slots);
        EXPECT_EQ(o.manager->rateUsCount(), c.counted);
    }
}

TEST(PkgManager, RemovedAdsStillLetRewardedAdsThrough) {
    AdsWorld w;
    w.store->setInt(VelmarGame::SavedKeys::RemoveAds, 1);
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    w.scripted.setReady(AdFormat::Rewarded, true);
    o.manager->ShowRewarded();
    EXPECT_EQ(w.scripted.callsStarting("show"), std::vector<std::string>{"show rewarded rewarded-unit"});
    EXPECT_FALSE(o.overlay->shown()) << "a rewarded request has no overlay";
    EXPECT_EQ(o.manager->adCount(), 0);
}

TEST(PkgManager, EveryThirdSlotIsARewardedAdLoadedOrNot) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    request(w, *o.manager, 9);
    // Nothing is ever loaded here: each slot asks whether its format is ready, then loads.
    std::vector<std::string> asked = w.scripted.callsStarting("ready?");
    std::vector<std::string> expected;
    for (int slot = 1; slot <= 9; ++slot) {
        expected.push_back(slot % 3 == 0 ? "ready? rewarded" : "ready? interstitial");
    }
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(o.manager->adCount(), 9);
}

TEST(PkgManager, TheOverlayCoversOneAndAHalfSecondsOfRealTimeEvenWhenPaused) {
    for (float scale : {1.0f, 0.1f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        AdsWorld w;
        AdObjects o = w.buildAdObjects();
        w.frames(1);
        w.scripted.setReady(AdFormat::Interstitial, true);
        w.world.time().setScale(scale);
        const double t0 = w.now();
        o.manager->ShowIntrstitial();
        EXPECT_TRUE(o.overlay->shown()) << "shown at once";
        w.untilReal(t0 + 0.98);
        EXPECT_TRUE(w.scripted.callsStarting("show").empty()) << "asked for the ad too soon";
        w.untilReal(t0 + 1.02);
        EXPECT_EQ(w.scripted.callsStarting("show").size(), 1u);
        w.untilReal(t0 + 1.48);
        EXPECT_TRUE(o.overlay->shown());
        w.untilReal(t0 + 1.52);
        EXPECT_FALSE(o.overlay->shown());
    }
}

TEST(PkgManager, WithoutAWrapperTheOverlayStillShowsAndNoSlotCounts) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects(4096, /*withWrapper=*/false);
    w.frames(1);
    const double t0 = w.now();
    o.manager->ShowIntrstitial();
    EXPECT_TRUE(o.overlay->shown());
    w.untilReal(t0 + 1.6);
    EXPECT_FALSE(o.overlay->shown());
    EXPECT_EQ(o.manager->adCount(), 0);
    o.manager->ShowRewarded();
    EXPECT_TRUE(w.scripted.calls.empty()) << "nothing reached the network";
}

TEST(PkgManager, GiveRewardRunsTheSubscribersInOrderAndKeepsTheRewardType) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    GlobalValues::rewardType = "1000";
    std::vector<std::string> ran;
    struct Screen : velmar::Behaviour {};
    Screen* shop = w.world.createObject("Shop")->addComponent<Screen>();
    Screen* gone = w.world.createObject("Gone")->addComponent<Screen>();
    PkgManager::grantReward.add(*shop, [&] { ran.push_back("shop " + GlobalValues::rewardType); });
    PkgManager::grantReward.add(*gone, [&] { ran.push_back("a screen already left"); });
    PkgManager::grantReward.add([&] { ran.push_back("free mode"); });
    w.world.destroyImmediate(&gone->gameObject());
    velmar::log::Capture capture;
    o.manager->GiveReward();
    EXPECT_EQ(ran, (std::vector<std::string>{"shop 1000", "free mode"}));
    EXPECT_EQ(capture.count("Grant Reward"), 1);
    EXPECT_EQ(GlobalValues::rewardType, "1000") << "the reward type is not cleared";

    PkgManager::grantReward.clear();
    velmar::log::Capture alone;
    o.manager->GiveReward();
    EXPECT_EQ(alone.count("Grant Reward"), 1) << "with nobody subscribed only the line is written";
}

TEST(LoadingSpinner, TheArcGrowsRoundThenItsTailFollows) {
    struct Case {
        double t;
        float fill;
        bool clockwise;
    };
    const Case cases[] = {
        {0.0, 0.0f, true}, {0.3, 0.5f, true}, {0.66, 0.9f, false}, {0.9, 0.5f, false}, {1.5, 0.5f, true},
    };
    for (const Case& c : cases) {
        LoadingSpinner::Arc arc = LoadingSpinner::arcAt(c.t, 1.2f);
        EXPECT_NEAR(arc.fill, c.fill, 1e-5) << c.t;
        EXPECT_EQ(arc.clockwise, c.clockwise) << c.t;
    }
}

}  // namespace
}  // namespace VelmarPkg::adstest
