// The shop and the panels on the shipped screens, played from the first scene as a new
// player plays them, against the simulated ad network on the virtual clock: the menu's
// shop paying a watched coin pack, interstitials switched off with the rate-us dialog and
// rewarded ads still coming, the dialog gone for good after Rate, the level selection's
// and the garage's unlock-all offers, the privacy panel until it is accepted, the banner
// backdrop per screen and the house ads.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ads/ads_components.h"
#include "ads/banner_base.h"
#include "ads/pkg_manager.h"
#include "ads/rateus_manager.h"
#include "crash/crash_components.h"
#include "garage/garage_components.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/input/input.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "screens/audio.h"
#include "screens/screen_components.h"
#include "shop/shop_world.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg::adstest {
namespace {

namespace fs = std::filesystem;
namespace SavedKeys = VelmarGame::SavedKeys;

// The shipped content and every component type, loaded once as the program loads them.
const velmar::SceneRegistry& content() {
    static const std::unique_ptr<velmar::SceneRegistry> registry = [] {
        const fs::path dir = VELMAR_CONTENT_DIR;
        EXPECT_FALSE(velmar::materials().loadFile(dir / "materials.json"));
        EXPECT_FALSE(velmar::audioClips().load(dir / "sounds.json"));
        velmar::ComponentRegistry& types = velmar::ComponentRegistry::global();
        velmar::registerPlatformComponents(types);
        VelmarGame::registerCrashComponents(types);
        VelmarGame::registerScreenComponents(types);
        VelmarGame::registerGarageComponents(types);
        registerAdsComponents(types);
        auto r = std::make_unique<velmar::SceneRegistry>(dir);
        EXPECT_FALSE(r->load());
        return r;
    }();
    return *registry;
}

class ShopScene : public ::testing::Test {
protected:
    // The game from its first scene on a device with ads, the network as --ads says.
    void start(const std::string& ads = "") {
        w_ = std::make_unique<AdsWorld>(AdsWorld::Network::Simulated, ads);
        velmar::resetEventSystem();
        velmar::resetInput();
        velmar::input().attach(w_->world);  // presses seen as the frame's pointer presses
        velmar::services().setSystemMemoryOverride(4096);
        ASSERT_FALSE(w_->world.layers().load(content().contentDir() / "layers.json"));
        velmar::RenderSystem::of(w_->world).setDrawing(false);  // as the headless program runs
        scenes_ = std::make_unique<velmar::SceneManager>(w_->world, content());
        scenes_->setWaitForBackgroundLoads(true);
        for (const auto& [key, value] : stored_) w_->store->setInt(key, value);
        ASSERT_FALSE(scenes_->loadFirst("Splash"));
        untilScene("Menu");
    }
    void TearDown() override {
        scenes_.reset();
        w_.reset();
        velmar::materials().resetToLoaded();
        velmar::resetEventSystem();
        velmar::resetInput();
    }

    void untilScene(const std::string& name) {
        const double giveUp = w_->now() + 10;
        while (scenes_->currentScene() != name && w_->now() < giveUp) w_->frames(1);
        ASSERT_EQ(scenes_->currentScene(), name);
        w_->frames(1);
    }
    void wait(double seconds) { w_->untilReal(w_->now() + seconds); }

    velmar::GameObject* find(const std::string& path) {
        velmar::GameObject* o = w_->world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A press and release on the control, as a finger gives them, then a frame.
    void click(const std::string& path) {
        velmar::GameObject* control = find(path);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->activeInHierarchy()) << path << " is not on screen";
        velmar::eventSystem().click(control);
        w_->frames(1);
    }
    std::string text(const std::string& path) {
        velmar::GameObject* o = find(path);
        velmar::Text* t = o ? o->getComponent<velmar::Text>() : nullptr;
        return t ? t->text() : "(no text at " + path + ")";
    }
    bool canvasOn(const std::string& path) {
        velmar::GameObject* o = find(path);
        velmar::Canvas* c = o ? o->getComponent<velmar::Canvas>() : nullptr;
        return c && c->enabled() && o->activeInHierarchy();
    }
    int stored(std::string_view key) { return w_->store->getInt(key); }
    // Ad trace lines that hold `part`.
    int adLines(const std::string& part) {
        int n = 0;
        for (const std::string& line : w_->adTrace) n += line.find(part) != std::string::npos;
        return n;
    }
    // An item of the menu's shop bought with an ad watched as the network says.
    void buy(const std::string& item) {
        click("MenuCanvas/TopBar/ShopButton");
        ASSERT_TRUE(find("Shop/ShopCanvas")->activeInHierarchy()) << "the shop opened";
        click("Shop/ShopCanvas/Panel/Items/" + item + "/Price");
        wait(7);
    }

    std::map<std::string, int> stored_ = {{std::string(SavedKeys::PPAccept), 1}};
    std::unique_ptr<AdsWorld> w_;
    std::unique_ptr<velmar::SceneManager> scenes_;
};

TEST_F(ShopScene, A5000AdWatchedToTheEndShowsExactly5000MoreInTheShopAndTheMenu) {
    struct Case {
        const char* ads;
        int paid;
    };
    for (Case c : {Case{"", 5000}, Case{"watch=close-early", 0}}) {
        SCOPED_TRACE(std::string("--ads '") + c.ads + "'");
        stored_[std::string(SavedKeys::TotalEarning)] = 750;
        start(c.ads);
        EXPECT_EQ(text("MenuCanvas/TopBar/Coins/Amount"), "750");
        buy("Coins5000");
        EXPECT_EQ(stored(SavedKeys::TotalEarning), 750 + c.paid);
        EXPECT_EQ(text("Shop/ShopCanvas/Panel/Balance/Amount"), std::to_string(750 + c.paid));
        EXPECT_EQ(text("MenuCanvas/TopBar/Coins/Amount"), std::to_string(750 + c.paid));
        EXPECT_EQ(adLines(R"("event":"reward-received")"), c.paid ? 1 : 0);
        click("Shop/ShopCanvas/Panel/CloseButton");
        EXPECT_FALSE(find("Shop/ShopCanvas")->activeInHierarchy());
        TearDown();
    }
}

TEST_F(ShopScene, NoAdsStopsInterstitialsButNotTheRateUsDialogNorRewardedAds) {
    start();
    buy("NoAds");
    ASSERT_EQ(stored(SavedKeys::RemoveAds), 1);
    PkgManager* ads = PkgManager::Instance.get();
    ASSERT_NE(ads, nullptr);
    for (int request = 1; request <= 4; ++request) {
        ads->ShowIntrstitial();  // as a result panel's hook asks
        wait(2);
        EXPECT_EQ(canvasOn("RateUsCanvas"), request == 4) << "request " << request;
    }
    EXPECT_EQ(adLines(R"("call":"show","format":"interstitial")"), 0);
    EXPECT_EQ(ads->adCount(), 0) << "no request reached an ad slot";
    click("RateUsCanvas/Panel/LaterButton");
    EXPECT_FALSE(canvasOn("RateUsCanvas"));
    EXPECT_EQ(stored(SavedKeys::IsRate), 0);
    click("Shop/ShopCanvas/Panel/Items/Coins1000/Price");
    wait(7);
    EXPECT_EQ(stored(SavedKeys::TotalEarning), 1000) << "a rewarded ad still plays and pays";
    // The banner space goes with the ads, from the next screen on.
    click("Shop/ShopCanvas/Panel/CloseButton");
    click("MenuCanvas/GarageButton");
    untilScene("Garage");
    click("GarageCanvas/TopBar/BackButton");
    untilScene("Menu");
    EXPECT_FALSE(BannerBase::Instance->shown());
}

TEST_F(ShopScene, AfterRateTheDialogNeverComesAgain) {
    start();
    PkgManager* ads = PkgManager::Instance.get();
    ASSERT_NE(ads, nullptr);
    for (int request = 1; request <= 4; ++request) ads->ShowIntrstitial();
    ASSERT_TRUE(canvasOn("RateUsCanvas"));
    w_->world.time().setScale(0.1f);  // it came during the crash's slow motion
    velmar::log::Capture capture;
    click("RateUsCanvas/Panel/RateButton");
    EXPECT_FALSE(canvasOn("RateUsCanvas"));
    EXPECT_EQ(stored(SavedKeys::IsRate), 1);
    EXPECT_EQ(w_->world.time().timeScale(), 1.0f);
    EXPECT_EQ(capture.count("open url: market://details?id=com.velmar.game"), 1) << capture.text();
    wait(2);
    const int slots = ads->adCount();
    for (int request = 1; request <= 4; ++request) {
        ads->ShowIntrstitial();
        wait(8);  // the overlay, the ad and its close
        EXPECT_FALSE(canvasOn("RateUsCanvas")) << "request " << request;
    }
    EXPECT_EQ(ads->adCount(), slots + 4) << "every request went on to an ad slot";
}

TEST_F(ShopScene, UnlockAllLevelsOpensEveryLevelOfTheLevelSelection) {
    start();
    click("MenuCanvas/ModePanel/CrashButton");
    click("MenuCanvas/ModePanel/SelectButton");
    untilScene("LevelSelection");
    velmar::GameObject* levels = find("LevelCanvas/Levels");
    auto locked = [&] {
        int n = 0;
        for (std::size_t i = 0; i < levels->childCount(); ++i) n += levels->child(i)->findChild("Lock")->activeSelf();
        return n;
    };
    ASSERT_EQ(locked(), 9);
    click("LevelCanvas/Footer/UnlockAllButton");
    wait(7);
    EXPECT_EQ(locked(), 0);
    EXPECT_EQ(stored(SavedKeys::AllLvls), 1);
    EXPECT_EQ(stored(SavedKeys::TotalLvlUnlock), 9);
}

TEST_F(ShopScene, UnlockAllCarsTakesEveryBuyButtonOutOfTheGarage) {
    start();
    click("MenuCanvas/GarageButton");
    untilScene("Garage");
    velmar::GameObject* buy = find("GarageCanvas/BuyButton");
    click("GarageCanvas/RightArrow");
    ASSERT_TRUE(buy->activeInHierarchy()) << "the second car is for sale";
    click("GarageCanvas/TopBar/UnlockAllButton");
    wait(7);
    EXPECT_EQ(stored(SavedKeys::AllCars), 1);
    EXPECT_FALSE(buy->activeInHierarchy());
    for (int car = 2; car <= 3; ++car) {
        wait(1.2);  // the arrows take one press a second
        click("GarageCanvas/RightArrow");
        EXPECT_FALSE(buy->activeInHierarchy()) << "car " << car;
        EXPECT_TRUE(find("GarageCanvas/CarDesignButtons")->activeInHierarchy()) << "car " << car;
    }
}

TEST_F(ShopScene, ThePrivacyPanelComesBackAtEveryMenuUntilAccepted) {
    stored_.clear();
    start();
    ASSERT_TRUE(canvasOn("PrivacyPanel"));
    velmar::log::Capture capture;
    click("PrivacyPanel/Panel/ReadButton");
    EXPECT_EQ(capture.count("open url: " + VelmarGame::GlobalValues::ppLink), 1);
    EXPECT_FALSE(canvasOn("PrivacyPanel"));
    click("MenuCanvas/GarageButton");
    untilScene("Garage");
    click("GarageCanvas/TopBar/BackButton");
    untilScene("Menu");
    EXPECT_TRUE(canvasOn("PrivacyPanel")) << "reading the policy is not accepting it";
    click("PrivacyPanel/Panel/AcceptButton");
    EXPECT_FALSE(canvasOn("PrivacyPanel"));
    EXPECT_EQ(stored(SavedKeys::PPAccept), 1);
    click("MenuCanvas/GarageButton");
    untilScene("Garage");
    click("GarageCanvas/TopBar/BackButton");
    untilScene("Menu");
    EXPECT_FALSE(canvasOn("PrivacyPanel"));
}

TEST_F(ShopScene, TheBannerBackdropShowsOnTheMenuAndTheResultAndNotWhileDriving) {
    start();
    BannerBase* banner = BannerBase::Instance.get();
    ASSERT_NE(banner, nullptr) << "the first scene's backdrop lives on";
    EXPECT_TRUE(banner->shown()) << "menu";
    click("MenuCanvas/ModePanel/CrashButton");
    click("MenuCanvas/ModePanel/SelectButton");
    untilScene("LevelSelection");
    EXPECT_FALSE(banner->shown()) << "level selection";
    VelmarGame::GlobalValues::selectedLevel = 0;
    ASSERT_TRUE(scenes_->loadNow("Gameplay"));
    untilScene("Gameplay");
    EXPECT_FALSE(banner->shown()) << "driving";
    VelmarGame::GlobalValues::isWinner = true;
    ASSERT_TRUE(scenes_->loadNow("Gameover"));
    untilScene("Gameover");
    EXPECT_TRUE(banner->shown()) << "result";
    EXPECT_EQ(BannerBase::Instance.get(), banner) << "one backdrop all along";
}

// The music player clicks for buttons under a root tagged "UICanvas": the new panels'
// buttons click like every other button of the screens.
TEST_F(ShopScene, TheShopsAndThePanelsButtonsClick) {
    stored_.clear();
    start();
    velmar::AudioSource* click = VelmarUI::Audio::Instance->clip.get();
    ASSERT_NE(click, nullptr);
    auto clicks = [&](const std::string& path) {
        click->stop();
        velmar::eventSystem().press(find(path));
        w_->frames(1);
        velmar::eventSystem().release(find(path));
        w_->frames(1);
        return click->isPlaying();
    };
    EXPECT_TRUE(clicks("PrivacyPanel/Panel/AcceptButton"));
    EXPECT_TRUE(clicks("MenuCanvas/TopBar/ShopButton"));
    EXPECT_TRUE(clicks("Shop/ShopCanvas/Panel/Items/AllCars/Price"));
    EXPECT_TRUE(clicks("Shop/ShopCanvas/Panel/CloseButton"));
    EXPECT_TRUE(clicks("MenuCanvas/MoreGames/Entries/0"));
    for (int request = 1; request <= 4; ++request) PkgManager::Instance->ShowIntrstitial();
    ASSERT_TRUE(canvasOn("RateUsCanvas"));
    EXPECT_TRUE(clicks("RateUsCanvas/Panel/LaterButton"));
}

TEST_F(ShopScene, TheMenusHouseAdsTakeTurnsAndOpenTheGameShown) {
    start();
    const std::string entries = "MenuCanvas/MoreGames/Entries/";
    auto shown = [&] {
        std::string on;
        for (const char* e : {"0", "1", "2"}) {
            if (find(entries + e)->activeSelf()) on += e;
        }
        return on;
    };
    EXPECT_EQ(shown(), "0");
    wait(3);
    EXPECT_EQ(shown(), "1");
    velmar::log::Capture capture;
    click(entries + "1");
    EXPECT_EQ(capture.count("open url: market://details?id=com.velmar.scrapyard"), 1) << capture.text();
    wait(3);
    EXPECT_EQ(shown(), "2");
}

}  // namespace
}  // namespace VelmarPkg::adstest
