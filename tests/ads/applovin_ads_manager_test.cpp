// The ad network wrapper: its set-up order, the handlers set up once, loads and shows,
// interstitials switched off, the failure counters with their retries, the reward passed
// on; against a scripted network and, for whole ads, the simulated one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_world.h"
#include "platform/app/log.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg::adstest {
namespace {

using velmar::ads::AdEventKind;
using velmar::ads::AdFormat;
using Calls = std::vector<std::string>;

constexpr AdFormat kIntr = AdFormat::Interstitial;
constexpr AdFormat kRewarded = AdFormat::Rewarded;

// A wrapper brought up against the scripted network, its formats set up.
struct Ready {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    explicit Ready(bool initialise = true) {
        w.frames(1);
        if (initialise) {
            w.scripted.reportInitialized();
            w.frames(1);
        }
        w.scripted.calls.clear();
    }
};

TEST(ApplovinAdsManager, SetsTheSdkUpThenTheFormatsOnceItReportsReady) {
    AdsWorld w;
    w.buildAdObjects();
    w.frames(1);
    EXPECT_EQ(w.scripted.calls, (Calls{"init-handler", "sdk-key key", "test-devices device", "initialize"}));
    w.scripted.calls.clear();
    velmar::log::Capture capture;
    w.scripted.reportInitialized();
    EXPECT_TRUE(w.scripted.calls.empty()) << "acted on the SDK's thread";
    w.frames(1);
    EXPECT_EQ(w.scripted.calls, (Calls{
                                    "handler interstitial loaded",
                                    "handler interstitial load-failed",
                                    "handler interstitial displayed",
                                    "handler interstitial clicked",
                                    "handler interstitial hidden",
                                    "handler interstitial display-failed",
                                    "load interstitial intr-unit",
                                    "handler rewarded loaded",
                                    "handler rewarded load-failed",
                                    "handler rewarded displayed",
                                    "handler rewarded clicked",
                                    "handler rewarded revenue-paid",
                                    "handler rewarded hidden",
                                    "handler rewarded display-failed",
                                    "handler rewarded reward-received",
                                    "load rewarded rewarded-unit",
                                }));
    EXPECT_EQ(capture.count("Ads Initlized"), 1);

    // A second report, or a second wrapper's, sets nothing up again.
    w.scripted.calls.clear();
    w.scripted.reportInitialized();
    w.frames(1);
    EXPECT_TRUE(w.scripted.calls.empty());
    EXPECT_EQ(w.scripted.hub.handlerCount(kIntr, AdEventKind::Loaded), 1u);
}

TEST(ApplovinAdsManager, ShowsTheLoadedAdOrStartsOneLoad) {
    Ready r;
    r.o.wrapper->ShowInterstitial();
    EXPECT_EQ(r.w.scripted.calls, (Calls{"ready? interstitial", "load interstitial intr-unit"}));
    r.w.scripted.calls.clear();
    r.w.scripted.setReady(kIntr, true);
    r.w.scripted.fire(kIntr, AdEventKind::Loaded);
    r.w.frames(1);
    r.o.wrapper->ShowInterstitial();
    EXPECT_EQ(r.w.scripted.calls, (Calls{"ready? interstitial", "show interstitial intr-unit"}));
}

TEST(ApplovinAdsManager, RemovedAdsStopInterstitialsOnlyLoadedOrNot) {
    Ready r;
    r.w.store->setInt(VelmarGame::SavedKeys::RemoveAds, 1);
    r.w.scripted.setReady(kIntr, true);
    r.w.scripted.setReady(kRewarded, true);
    r.o.wrapper->ShowInterstitial();
    EXPECT_TRUE(r.w.scripted.calls.empty()) << "neither shown nor loaded";
    r.o.wrapper->ShowRewarded();
    EXPECT_EQ(r.w.scripted.calls, (Calls{"ready? rewarded", "show rewarded rewarded-unit"}));
}

TEST(ApplovinAdsManager, AClosedOrFailedAdIsFollowedByTheNextLoad) {
    struct Case {
        AdFormat format;
        AdEventKind event;
        const char* load;
    };
    const Case cases[] = {
        {kIntr, AdEventKind::Hidden, "load interstitial intr-unit"},
        {kIntr, AdEventKind::DisplayFailed, "load interstitial intr-unit"},
        {kRewarded, AdEventKind::Hidden, "load rewarded rewarded-unit"},
        {kRewarded, AdEventKind::DisplayFailed, "load rewarded rewarded-unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(velmar::ads::eventName(c.event)));
        Ready r;
        r.w.scripted.fire(c.format, c.event);
        r.w.frames(1);
        EXPECT_EQ(r.w.scripted.calls, Calls{c.load});
    }
}

TEST(ApplovinAdsManager, FailedLoadsAreCountedAndTriedAgainLaterAndLonger) {
    for (AdFormat format : {kIntr, kRewarded}) {
        SCOPED_TRACE(std::string(velmar::ads::formatName(format)));
        Ready r;
        const std::string load = format == kIntr ? "load interstitial intr-unit" : "load rewarded rewarded-unit";
        auto attempts = [&] {
            return format == kIntr ? r.o.wrapper->intrRetryAttemptCount()
                                   : r.o.wrapper->rewardedRetryAttemptCount();
        };
        // Each failure waits 2, 4, 8 s of real time before its load, not less.
        for (int failures = 1; failures <= 3; ++failures) {
            r.w.scripted.fire(format, AdEventKind::LoadFailed);
            r.w.frames(1);
            EXPECT_EQ(attempts(), failures);
            const double failedAt = r.w.now();
            const double wait = ApplovinAdsManager::retryDelay(failures);
            EXPECT_EQ(wait, 1 << failures);
            r.w.untilReal(failedAt + wait - 0.05);
            EXPECT_TRUE(r.w.scripted.calls.empty()) << "tried again too soon";
            r.w.untilReal(failedAt + wait + 0.05);
            EXPECT_EQ(r.w.scripted.calls, Calls{load});
            r.w.scripted.calls.clear();
        }
        r.w.scripted.fire(format, AdEventKind::Loaded);
        r.w.frames(1);
        EXPECT_EQ(attempts(), 0) << "a load that works starts the count again";
    }
    EXPECT_EQ(ApplovinAdsManager::retryDelay(6), 64);
    EXPECT_EQ(ApplovinAdsManager::retryDelay(40), 64) << "at most a minute and four seconds";
}

TEST(ApplovinAdsManager, AShowWhileARetryWaitsLoadsAtOnceInsteadOfTwice) {
    Ready r;
    r.w.scripted.fire(kIntr, AdEventKind::LoadFailed);
    r.w.frames(1);
    r.o.wrapper->ShowInterstitial();
    EXPECT_EQ(r.w.scripted.callsStarting("load"), Calls{"load interstitial intr-unit"});
    r.w.untilReal(r.w.now() + 3);
    EXPECT_EQ(r.w.scripted.callsStarting("load").size(), 1u) << "the waiting retry loaded as well";
}

TEST(ApplovinAdsManager, TheEarnedRewardGoesToTheAdManager) {
    Ready r;
    int grants = 0;
    PkgManager::grantReward.add([&] { ++grants; });
    r.w.scripted.fire(kRewarded, AdEventKind::RewardReceived);
    r.w.frames(1);
    EXPECT_EQ(grants, 1);
    // Without an ad manager the reward is dropped.
    r.w.world.destroyImmediate(r.o.pkgManagerObject);
    r.w.frames(1);
    r.w.scripted.fire(kRewarded, AdEventKind::RewardReceived);
    r.w.frames(1);
    EXPECT_EQ(grants, 1);
}

TEST(ApplovinAdsManager, OnALowMemoryDeviceItNeverLoadsOrShows) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    VelmarGame::GlobalValues::isLowRam = true;  // the object was switched on all the same
    w.frames(1);
    w.scripted.reportInitialized();
    w.frames(1);
    o.wrapper->ShowInterstitial();
    o.wrapper->ShowRewarded();
    EXPECT_TRUE(w.scripted.callsStarting("load").empty());
    EXPECT_TRUE(w.scripted.callsStarting("handler").empty());
    EXPECT_TRUE(w.scripted.callsStarting("show").empty());
    EXPECT_TRUE(w.scripted.callsStarting("ready?").empty());
}

// ---- whole ads on the simulated network ---------------------------------------------

struct Simulated {
    explicit Simulated(const std::string& settings) : w(AdsWorld::Network::Simulated, settings) {
        o = w.buildAdObjects();
        w.untilReal(1);  // initialised, both formats loaded
        PkgManager::grantReward.add([this] { ++grants; });
    }
    int loads(const std::string& format) const {
        int n = 0;
        for (const std::string& line : w.adTrace) {
            if (line.find(R"("call":"load","format":")" + format) != std::string::npos) ++n;
        }
        return n;
    }
    AdsWorld w;
    AdObjects o;
    int grants = 0;
};

TEST(ApplovinAdsManager, ARewardedAdWatchedToTheEndPaysOnceAndTheNextLoadStarts) {
    Simulated s("");
    ASSERT_EQ(s.loads("rewarded"), 1);
    s.o.wrapper->ShowRewarded();
    s.w.untilReal(s.w.now() + 5.5);
    EXPECT_EQ(s.grants, 1);
    EXPECT_EQ(s.loads("rewarded"), 1) << "the ad is still on the screen";
    s.w.untilReal(s.w.now() + 1);
    EXPECT_EQ(s.grants, 1);
    EXPECT_EQ(s.loads("rewarded"), 2) << "closed, and the next one loading";
}

TEST(ApplovinAdsManager, ARewardedAdClosedEarlyPaysNothingAndTheNextLoadStarts) {
    Simulated s("watch=close-early");
    s.o.wrapper->ShowRewarded();
    s.w.untilReal(s.w.now() + 10);
    EXPECT_EQ(s.grants, 0);
    EXPECT_EQ(s.loads("rewarded"), 2);
}

TEST(ApplovinAdsManager, WithNoFillNothingShowsAndEveryRequestLoadsAgain) {
    Simulated s("fill=0");
    const int before = s.loads("interstitial");
    s.o.wrapper->ShowInterstitial();
    s.w.frames(1);
    EXPECT_EQ(s.loads("interstitial"), before + 1);
    EXPECT_EQ(s.o.wrapper->intrRetryAttemptCount(), 1) << "the first load's failure";
    EXPECT_FALSE(s.w.simulated->screen());
}

}  // namespace
}  // namespace VelmarPkg::adstest
