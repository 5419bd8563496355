// The screens' hooks and panels: the interstitial a panel asks for as it shows, the
// gameplay events and links of AdsCall, the Menu's forwards, the banner backdrop and its
// switches, the rate-us dialog before and after Rate, the privacy panel until accepted,
// and the house ads' rotation and links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_call.h"
#include "ads/banner_base.h"
#include "ads/banner_call.h"
#include "ads/in_house_ads.h"
#include "ads/menu.h"
#include "ads/privacy_policy.h"
#include "ads/rateus_manager.h"
#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "shop/shop_world.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg::adstest {
namespace {

using velmar::ads::AdFormat;
using VelmarGame::GlobalValues;
namespace SavedKeys = VelmarGame::SavedKeys;

const std::string kOwnStorePage = "market://details?id=com.velmar.game";

// Adds a component of type T to a new object, its fields set by `setUp` before the
// object comes alive (as a scene load sets them).
template <class T, class SetUp>
T* make(AdsWorld& w, const std::string& name, SetUp setUp) {
    velmar::GameObject* object = w.world.createObject(name);
    object->setActive(false);
    T* component = object->addComponent<T>();
    setUp(*component);
    object->setActive(true);
    return component;
}

// A canvas on an object of its own, disabled as the panels' canvases start.
velmar::Canvas* hiddenCanvas(AdsWorld& w, const std::string& name) {
    velmar::Canvas* canvas = w.world.createObject(name)->addComponent<velmar::Canvas>();
    canvas->setEnabled(false);
    return canvas;
}

int interstitialSlots(AdsWorld& w) {
    return static_cast<int>(w.scripted.callsStarting("ready? interstitial").size());
}

// ---- AdsCall ----------------------------------------------------------------------------

TEST(AdsCall, APanelAsksForOneInterstitialEachTimeItShowsWhenItIsSetTo) {
    for (bool isShowIntr : {true, false}) {
        SCOPED_TRACE(isShowIntr ? "isShowIntr" : "not isShowIntr");
        AdsWorld w;
        w.buildAdObjects();
        w.frames(1);
        AdsCall* hook = make<AdsCall>(w, "ResultPanel", [&](AdsCall& c) { c.isShowIntr = isShowIntr; });
        w.untilReal(w.now() + 1.6);
        EXPECT_EQ(interstitialSlots(w), isShowIntr ? 1 : 0);
        hook->gameObject().setActive(false);
        w.untilReal(w.now() + 1.6);
        hook->gameObject().setActive(true);
        w.untilReal(w.now() + 1.6);
        EXPECT_EQ(interstitialSlots(w), isShowIntr ? 2 : 0);
        EXPECT_EQ(AdsCall::Instance.get(), hook);
    }
}

TEST(AdsCall, TheGameplayEventsCarryTheCurrentLevelAndNeedTheAdManager) {
    for (int memoryMB : {4096, 2048}) {
        SCOPED_TRACE(std::to_string(memoryMB) + " MB");
        AdsWorld w;
        w.store->setInt(SavedKeys::CurrentLevel, 3);
        w.buildAdObjects(memoryMB);
        w.untilReal(1);  // the analytics service is ready
        AdsCall* hook = make<AdsCall>(w, "Hooks", [](AdsCall&) {});
        hook->StartEvent();
        hook->WinEvent();
        hook->FailEvent();
        w.frames(1);
        std::vector<std::string> sent;
        for (const std::string& e : w.analyticsTrace) {
            if (e.rfind("_", 0) == 0) sent.push_back(e);
        }
        const std::vector<std::string> expected = {"_start3 {}", "_win3 {}", "_fail3 {}"};
        EXPECT_EQ(sent, memoryMB > 2048 ? expected : std::vector<std::string>{});
    }
}

TEST(AdsCall, TheLinksOpenTheirPagesAndRatingHereDoesNotCountAsRated) {
    AdsWorld w;
    AdsCall* hook = make<AdsCall>(w, "Hooks", [](AdsCall&) {});
    struct Case {
        void (AdsCall::*op)();
        std::string url;
    };
    const Case cases[] = {
        {&AdsCall::RateUs, kOwnStorePage},
        {&AdsCall::MoreGames, GlobalValues::moregamesLink},
        {&AdsCall::PrivacyPolicy, GlobalValues::ppLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        velmar::log::Capture capture;
        (hook->*c.op)();
        EXPECT_EQ(capture.count("info: open url: " + c.url), 1) << capture.text();
    }
    EXPECT_FALSE(w.store->hasKey(SavedKeys::IsRate)) << "RateUs left isRate alone";
}

TEST(AdsCall, RateUsLeavesTheRateUsDialogComingEveryFourthRequest) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    FakeRateUsDialog* dialog = w.world.createObject("RateUs")->addComponent<FakeRateUsDialog>();
    w.frames(1);
    make<AdsCall>(w, "Hooks", [](AdsCall&) {})->RateUs();
    for (int i = 0; i < 8; ++i) o.manager->ShowIntrstitial();
    EXPECT_EQ(dialog->shown, 2);
}

TEST(AdsCall, RemoveAdsSwitchesInterstitialsOffSilently) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    AdsCall* hook = make<AdsCall>(w, "Hooks", [](AdsCall&) {});
    velmar::log::Capture capture;
    hook->RemoveAds();
    EXPECT_EQ(w.store->getInt(SavedKeys::RemoveAds), 1);
    EXPECT_EQ(capture.text(), "");
    o.manager->ShowIntrstitial();
    w.untilReal(w.now() + 1.6);
    EXPECT_EQ(interstitialSlots(w), 0);
    EXPECT_FALSE(o.overlay->shown());
}

// ---- Menu and the ad requests of the hooks ---------------------------------------------

TEST(Menu, TheHooksForwardTheirRequestsOnlyWhenThereIsAnAdManager) {
    for (int memoryMB : {4096, 2048}) {
        SCOPED_TRACE(std::to_string(memoryMB) + " MB");
        AdsWorld w;
        AdObjects o = w.buildAdObjects(memoryMB);
        w.frames(1);
        w.scripted.setReady(AdFormat::Rewarded, true);
        Menu* menu = make<Menu>(w, "Menu", [](Menu&) {});
        AdsCall* hook = make<AdsCall>(w, "Hooks", [](AdsCall&) {});
        RateusManager* dialog = make<RateusManager>(w, "RateUs", [](RateusManager&) {});
        const std::size_t before = w.scripted.calls.size();
        menu->ShowBanner();
        EXPECT_EQ(w.scripted.calls.size(), before) << "ShowBanner does nothing";
        GlobalValues::rewardType = "5000";
        menu->ShowRewarded();
        w.scripted.setReady(AdFormat::Rewarded, true);
        hook->HandleRewarded();
        menu->ShowIntrstitial();
        w.untilReal(w.now() + 1.6);
        hook->ShowInterstitial();
        w.untilReal(w.now() + 1.6);
        dialog->ShowInterstitial();
        w.untilReal(w.now() + 1.6);
        const bool ads = memoryMB > 2048;
        EXPECT_EQ(w.scripted.callsStarting("show rewarded").size(), ads ? 2u : 0u);
        EXPECT_EQ(ads ? o.manager->adCount() : 0, ads ? 3 : 0) << "ad slots reached";
        EXPECT_EQ(GlobalValues::rewardType, "5000") << "the pending reward type is left as it was";
    }
}

// ---- the banner backdrop ----------------------------------------------------------------

TEST(BannerBase, OneBackdropLivesOnAndEachScreenSwitchesIt) {
    AdsWorld w;
    w.buildAdObjects();
    w.frames(1);
    velmar::Canvas* canvas = hiddenCanvas(w, "BannerBase");
    BannerBase* banner = canvas->gameObject().addComponent<BannerBase>();
    ASSERT_EQ(BannerBase::Instance.get(), banner);
    BannerCall* driving = make<BannerCall>(w, "Gameplay", [](BannerCall& c) { c.showBanner = false; });
    EXPECT_FALSE(banner->shown());
    BannerCall* menu = make<BannerCall>(w, "Menu", [](BannerCall& c) { c.showBanner = true; });
    EXPECT_TRUE(banner->shown());
    driving->gameObject().setActive(false);
    driving->gameObject().setActive(true);
    EXPECT_FALSE(banner->shown()) << "a screen shown again switches it again";
    menu->ShowBannerBase(true);
    EXPECT_TRUE(banner->shown());

    // A later scene's copy removes its object; the first one stays.
    velmar::Canvas* copyCanvas = hiddenCanvas(w, "BannerBase");
    velmar::Handle<velmar::GameObject> copy(&copyCanvas->gameObject());
    copyCanvas->gameObject().addComponent<BannerBase>();
    w.frames(1);
    EXPECT_FALSE(copy);
    EXPECT_EQ(BannerBase::Instance.get(), banner);
    w.world.unloadScene();
    w.frames(1);
    EXPECT_TRUE(BannerBase::Instance) << "the backdrop outlives its scene";
}

TEST(BannerBase, TheSpaceIsKeptOnlyWhereAnAdCouldCome) {
    struct Case {
        const char* name;
        int memoryMB;
        int removeAds;
        bool shown;
    };
    const Case cases[] = {
        {"ads", 4096, 0, true},
        {"a low-memory device: no ads at all", 2048, 0, false},
        {"ads switched off", 4096, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.store->setInt(SavedKeys::RemoveAds, c.removeAds);
        w.buildAdObjects(c.memoryMB);
        w.frames(1);
        velmar::Canvas* canvas = hiddenCanvas(w, "BannerBase");
        BannerBase* banner = canvas->gameObject().addComponent<BannerBase>();
        make<BannerCall>(w, "Menu", [](BannerCall& call) { call.showBanner = true; });
        EXPECT_EQ(banner->shown(), c.shown);
    }
}

TEST(BannerBase, WithoutABackdropTheSwitchesDoNothing) {
    AdsWorld w;
    BannerCall* call = make<BannerCall>(w, "Menu", [](BannerCall&) {});
    call->ShowBannerBase(false);
    EXPECT_FALSE(BannerBase::Instance);
}

// ---- the rate-us dialog -----------------------------------------------------------------

RateusManager* makeDialog(AdsWorld& w) {
    velmar::Canvas* canvas = hiddenCanvas(w, "RateUsCanvas");
    RateusManager* dialog = canvas->gameObject().addComponent<RateusManager>();
    w.frames(1);  // its canvas is taken once the scene's objects exist
    return dialog;
}

TEST(RateusManager, ShowsAndHidesOnlyWhileTheGameIsNotRated) {
    struct Case {
        int isRate;  // -1: absent
        bool follows;
    };
    for (Case c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE("isRate " + std::to_string(c.isRate));
        AdsWorld w;
        if (c.isRate >= 0) w.store->setInt(SavedKeys::IsRate, c.isRate);
        RateusManager* dialog = makeDialog(w);
        dialog->ShowRateusCanvas(true);
        EXPECT_EQ(dialog->shown(), c.follows);
        dialog->ShowRateusCanvas(false);
        EXPECT_FALSE(dialog->shown());
    }
}

TEST(RateusManager, RateOpensTheStorePageAndTheDialogNeverComesAgain) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    RateusManager* dialog = makeDialog(w);
    for (int i = 0; i < 4; ++i) o.manager->ShowIntrstitial();
    ASSERT_TRUE(dialog->shown()) << "the fourth request";
    w.untilReal(w.now() + 1.6);  // the first three requests' slots
    w.world.time().setScale(0.1f);
    velmar::log::Capture capture;
    dialog->Rate();
    EXPECT_EQ(w.world.time().timeScale(), 1.0f);
    EXPECT_EQ(w.store->getInt(SavedKeys::IsRate), 1);
    EXPECT_EQ(capture.count("info: open url: " + kOwnStorePage), 1) << capture.text();
    EXPECT_TRUE(dialog->shown()) << "Rate leaves the canvas as it is";
    dialog->ShowRateusCanvas(false);
    EXPECT_TRUE(dialog->shown()) << "once rated, the dialog can no longer be hidden this way";

    // The Rate button hides the dialog first; after that the fourth requests reach the ads.
    w.store->setInt(SavedKeys::IsRate, 0);
    dialog->ShowRateusCanvas(false);
    dialog->Rate();
    ASSERT_EQ(o.manager->adCount(), 3);
    for (int i = 0; i < 4; ++i) {
        o.manager->ShowIntrstitial();
        w.untilReal(w.now() + 1.6);
    }
    EXPECT_FALSE(dialog->shown());
    EXPECT_EQ(o.manager->adCount(), 7) << "the fourth request went on to an ad slot";
}

TEST(RateusManager, OneDialogLivesOnAndALaterCopyRemovesItself) {
    AdsWorld w;
    RateusManager* first = makeDialog(w);
    velmar::Canvas* copyCanvas = hiddenCanvas(w, "RateUsCanvas");
    velmar::Handle<velmar::GameObject> copy(&copyCanvas->gameObject());
    copyCanvas->gameObject().addComponent<RateusManager>();
    w.frames(1);
    EXPECT_FALSE(copy);
    EXPECT_EQ(RateusManager::Instance.get(), first);
    EXPECT_EQ(RateUsLink::current(), first);
    w.world.unloadScene();
    w.frames(1);
    EXPECT_EQ(RateUsLink::current(), first) << "the dialog outlives its scene";
}

// ---- the privacy panel ------------------------------------------------------------------

// The panel as its scene starts: a fresh object each time, as a scene load makes it.
PrivacyPolicy* startPrivacyScene(AdsWorld& w) {
    w.world.unloadScene();
    velmar::Canvas* panel = hiddenCanvas(w, "PrivacyPanel");
    PrivacyPolicy* policy = make<PrivacyPolicy>(w, "Privacy", [&](PrivacyPolicy& p) { p.panelCanvas = panel; });
    w.frames(1);
    return policy;
}

bool panelShown(PrivacyPolicy* policy) {
    return policy->panelCanvas->enabled();
}

TEST(PrivacyPolicy, ThePanelComesBackAtEveryStartUntilItIsAccepted) {
    struct Case {
        int stored;  // -1: absent
        bool shown;
    };
    for (Case c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("PPAccept " + std::to_string(c.stored));
        AdsWorld w;
        if (c.stored >= 0) w.store->setInt(SavedKeys::PPAccept, c.stored);
        EXPECT_EQ(panelShown(startPrivacyScene(w)), c.shown);
    }

    AdsWorld w;
    PrivacyPolicy* policy = startPrivacyScene(w);
    velmar::log::Capture capture;
    policy->PP();
    EXPECT_EQ(capture.count("info: open url: " + GlobalValues::ppLink), 1);
    EXPECT_FALSE(panelShown(policy)) << "closed for this visit";
    EXPECT_FALSE(w.store->hasKey(SavedKeys::PPAccept));
    policy = startPrivacyScene(w);
    EXPECT_TRUE(panelShown(policy)) << "reading the policy is not accepting it";
    policy->Accept();
    EXPECT_FALSE(panelShown(policy));
    EXPECT_EQ(w.store->getInt(SavedKeys::PPAccept), 1);
    EXPECT_FALSE(panelShown(startPrivacyScene(w)));
}

// ---- the house ads ----------------------------------------------------------------------

InHouseAds* makeHouseAds(AdsWorld& w, int entries, bool isRandom) {
    velmar::GameObject* panel = w.world.createObject("Entries");
    for (int i = 0; i < entries; ++i) w.world.createObject(std::to_string(i), panel);
    panel->setActive(false);
    InHouseAds* ads = panel->addComponent<InHouseAds>();
    ads->linkStr = {"com.velmar.ramprush", "com.velmar.scrapyard", "com.velmar.towhaul"};
    ads->isRandom = isRandom;
    panel->setActive(true);
    return ads;
}

// The index of the one entry shown, -1 for none, -2 for more than one.
int shownEntry(InHouseAds* ads) {
    int shown = -1;
    for (std::size_t i = 0; i < ads->gameObject().childCount(); ++i) {
        if (!ads->gameObject().child(i)->activeSelf()) continue;
        shown = shown == -1 ? static_cast<int>(i) : -2;
    }
    return shown;
}

TEST(InHouseAds, EntriesTakeTurnsEveryThreeSecondsOfRealTime) {
    AdsWorld w;
    w.world.time().setScale(0);  // a paused game: the rotation runs on real time
    InHouseAds* ads = makeHouseAds(w, 3, false);
    const double t0 = w.now();
    std::vector<int> seen;
    for (int round = 0; round < 5; ++round) {
        w.untilReal(t0 + 3.0 * round + 0.1);
        seen.push_back(shownEntry(ads));
        w.untilReal(t0 + 3.0 * round + 2.9);
        EXPECT_EQ(shownEntry(ads), seen.back()) << "round " << round << " changed early";
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST(InHouseAds, HiddenAndShownAgainItShowsTheSameEntryForAFullTurn) {
    AdsWorld w;
    InHouseAds* ads = makeHouseAds(w, 3, false);
    const double t0 = w.now();
    w.untilReal(t0 + 4);  // entry 1 is on, a second into its turn
    ASSERT_EQ(shownEntry(ads), 1);
    ads->gameObject().setActive(false);
    w.untilReal(t0 + 20);
    EXPECT_EQ(ads->counter(), 1) << "the counter moved while hidden";
    ads->gameObject().setActive(true);
    const double t1 = w.now();
    EXPECT_EQ(shownEntry(ads), 1);
    w.untilReal(t1 + 2.95);
    EXPECT_EQ(shownEntry(ads), 1) << "a full 3 s again";
    w.untilReal(t1 + 3.05);
    EXPECT_EQ(shownEntry(ads), 2);
    // The behaviour alone switched off and on leaves one rotation, not two.
    ads->setEnabled(false);
    ads->setEnabled(true);
    const double t2 = w.now();
    w.untilReal(t2 + 2.95);
    EXPECT_EQ(shownEntry(ads), 2);
    w.untilReal(t2 + 3.05);
    EXPECT_EQ(shownEntry(ads), 0);
    w.untilReal(t2 + 5.95);
    EXPECT_EQ(shownEntry(ads), 0);
}

TEST(InHouseAds, AtRandomEachTurnShowsAnyEntryRepeatsAllowed) {
    AdsWorld w;
    velmar::random().seed(11);
    InHouseAds* ads = makeHouseAds(w, 3, true);
    const double t0 = w.now();
    std::vector<int> seen;
    bool repeated = false;
    for (int round = 0; round < 30; ++round) {
        w.untilReal(t0 + 3.0 * round + 0.1);
        const int shown = shownEntry(ads);
        ASSERT_GE(shown, 0) << "round " << round;
        repeated = repeated || (!seen.empty() && seen.back() == shown);
        seen.push_back(shown);
    }
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_NE(std::count(seen.begin(), seen.end(), entry), 0) << "entry " << entry << " never came";
    }
    EXPECT_TRUE(repeated) << "30 random turns of 3 entries without one repeat";
    EXPECT_EQ(ads->counter(), 29 % 3) << "the counter moves at random too";
}

TEST(InHouseAds, WithoutEntriesNothingIsShownAndNothingBreaks) {
    AdsWorld w;
    InHouseAds* ads = makeHouseAds(w, 0, false);
    w.untilReal(w.now() + 7);
    EXPECT_EQ(ads->counter(), 0);
}

TEST(InHouseAds, OpenLinkOpensThePressedEntrysGameAndIgnoresAnythingElse) {
    struct Case {
        const char* pressed;  // the selected object's name; null: nothing selected
        const char* opened;   // the application id, or null
    };
    const Case cases[] = {
        {"0", "com.velmar.ramprush"}, {"2", "com.velmar.towhaul"}, {"3", nullptr}, {"-1", nullptr},
        {"one", nullptr},           {"1a", nullptr},           {" 1", nullptr}, {"", nullptr},
        {"99999999999999999999", nullptr}, {nullptr, nullptr},
    };
    AdsWorld w;
    InHouseAds* ads = makeHouseAds(w, 3, false);
    velmar::GameObject* button = w.world.createObject("button");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed ? std::string("pressed '") + c.pressed + "'" : "nothing pressed");
        button->setName(c.pressed ? c.pressed : "");
        velmar::eventSystem().setSelected(c.pressed ? button : nullptr);
        velmar::log::Capture capture;
        ads->OpenLink();
        if (c.opened) {
            EXPECT_EQ(capture.count(std::string("info: open url: market://details?id=") + c.opened), 1)
                << capture.text();
        } else {
            EXPECT_EQ(capture.count("open url"), 0) << capture.text();
        }
    }
    velmar::eventSystem().setSelected(nullptr);
}

}  // namespace
}  // namespace VelmarPkg::adstest
