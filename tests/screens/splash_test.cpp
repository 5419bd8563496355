// The two start-up splashes: frame pacing and quality by memory, the 3 s real-time move
// to the menu, and the plain splash's 5 s of game time.
#include <gtest/gtest.h>

#include "platform/app/app_services.h"
#include "screens/pkg_splash.h"
#include "screens/screens_world.h"
#include "screens/splash.h"

namespace VelmarGame {
namespace {

using namespace screentest;

// Creates each splash in a fresh ScreensWorld, then checks what it sets on creation and when it
// loads the menu. The settings are read straight after addComponent, with no frame run. The load
// times are bracketed by a few frames on each side, and changing the time scale tells a wait in
// real time from one in game time.
TEST(Splash, PacesFramesAndPicksQualityAndResolutionByMemory) {
    struct Case {
        int memoryMB;
        int quality;
        velmar::ScreenResolution resolution;
    };
    const velmar::ScreenResolution native = velmar::AppServices().resolution();
    // 1100 MB still gets the low quality and the 800x480 resolution; 1101 MB is the first to keep
    // the native one.
    const Case cases[] = {
        {512, 0, {800, 480, true}},
        {1100, 0, {800, 480, true}},
        {1101, 1, native},
        {4096, 1, native},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memoryMB) + " MB");
        ScreensWorld s;
        velmar::AppServices& app = velmar::services();
        // Has to follow the world, whose constructor resets the services, and precede the splash,
        // which picks its settings as it is created.
        ASSERT_TRUE(app.setSystemMemoryOverride(c.memoryMB));
        app.setQualityLevel(c.quality == 0 ? 1 : 0);  // so the splash has to change it
        s.object("Splash")->addComponent<Splash>();
        EXPECT_EQ(app.vSyncCount(), 0);
        EXPECT_EQ(app.targetFrameRate(), 60);
        EXPECT_EQ(app.qualityLevel(), c.quality);
        EXPECT_EQ(app.resolution(), c.resolution);
    }
}

TEST(Splash, LoadsTheMenuAfterThreeSecondsOfRealTimeWhateverTheTimeScale) {
    // A wait in game time would take 30 s at scale 0.1 and never end at 0, so both rows fail
    // unless the splash counts real time.
    for (float scale : {1.0f, 0.1f, 0.0f}) {
        SCOPED_TRACE(scale);
        ScreensWorld s;
        s.world.time().setScale(scale);
        s.object("Splash")->addComponent<Splash>();
        s.untilReal(3 - 2 * kFrame);
        EXPECT_EQ(s.scene(), "");
        s.untilReal(3 + 2 * kFrame);
        EXPECT_EQ(s.scene(), "Menu");
        EXPECT_NE(s.world.find("MenuScreen"), nullptr);
        EXPECT_EQ(s.world.find("Splash"), nullptr) << "the splash scene is gone";
    }
}

TEST(PlainSplash, LoadsTheMenuAfterFiveSecondsOfGameTimeAndNeverWhilePaused) {
    struct Case {
        float scale;
        double realSeconds;  // when the menu loads; 0 for never
    };
    // Five seconds of game time at half speed take 5 / 0.5 = 10 real seconds. At scale 0 game time
    // stands still, so the 0 there marks a load that never comes.
    for (const Case& c : {Case{1, 5}, Case{0.5f, 10}, Case{0, 0}}) {
        SCOPED_TRACE(c.scale);
        ScreensWorld s;
        s.world.time().setScale(c.scale);
        s.object("Splash")->addComponent<VelmarPkg::Splash>();
        if (c.realSeconds == 0) {
            s.untilReal(30);
            EXPECT_TRUE(s.loaded.empty());
            continue;
        }
        // Three frames are 0.05 s, so the first row expects no scene at 4.95 s and the menu by
        // 5.05 s.
        s.untilReal(c.realSeconds - 3 * kFrame);
        EXPECT_EQ(s.scene(), "");
        s.untilReal(c.realSeconds + 3 * kFrame);
        EXPECT_EQ(s.scene(), "Menu");
    }
}

}  // namespace
}  // namespace VelmarGame
