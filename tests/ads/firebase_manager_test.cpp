// The analytics events: the service coming up, gameplay events held back until it is
// ready, the level id of each mode and level, the level events from the game's seam,
// and a failed dependency check.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ads/ads_world.h"
#include "platform/app/log.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg::adstest {
namespace {

using Events = std::vector<std::string>;
using VelmarGame::GlobalValues;

TEST(FirebaseManager, ComesUpWhenTheCheckAnswersAndSaysSo) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    int inits = 0;
    FirebaseManager::onInit.add([&] { ++inits; });
    velmar::log::Capture capture;
    w.frames(1);
    EXPECT_FALSE(o.analytics->ready()) << "the check takes its time";
    w.untilReal(0.5);
    EXPECT_TRUE(o.analytics->ready());
    EXPECT_EQ(capture.count("Firebase init + velmar / com.velmar.test"), 1) << capture.text();
    EXPECT_EQ(w.analyticsTrace, Events{"login-successfull {}"});
    EXPECT_EQ(inits, 1);
}

TEST(FirebaseManager, GameplayEventsWaitForTheServiceAndCarryCurrentLevel) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.frames(1);
    velmar::log::Capture capture;
    o.analytics->GameplayEvent("_start");
    EXPECT_TRUE(w.analyticsTrace.empty());
    EXPECT_EQ(capture.text(), "") << "before the service is ready nothing is sent or written";
    w.untilReal(0.5);
    o.analytics->GameplayEvent("_start");
    o.analytics->GameplayEvent("_win");
    o.analytics->GameplayEvent(std::to_string(1 + 1) + "fmodecar");  // the free-mode car 1
    w.store->setInt(VelmarGame::SavedKeys::CurrentLevel, 3);
    o.analytics->GameplayEvent("_fail");
    EXPECT_EQ(w.analyticsTrace,
              (Events{"login-successfull {}", "_start0 {}", "_win0 {}", "2fmodecar0 {}", "_fail3 {}"}));
    EXPECT_EQ(capture.count("_start0"), 1);
}

TEST(FirebaseManager, LevelEventsCarryTheModeAndLevelCountedFromOne) {
    struct Case {
        int mode, level;
        bool won;
        const char* id;
    };
    const Case cases[] = {{0, 4, true, "1-5"}, {1, 0, false, "2-1"}, {2, 9, true, "3-10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AdsWorld w;
        AdObjects o = w.buildAdObjects();
        w.untilReal(0.5);
        GlobalValues::selectedMode = c.mode;
        GlobalValues::selectedLevel = c.level;
        velmar::log::Capture capture;
        // As the game sends them: through its seam to the ad manager.
        VelmarGame::AdManagerLink* seam = VelmarGame::AdManagerLink::current();
        ASSERT_EQ(seam, o.manager);
        seam->sendLevelStart();
        GlobalValues::selectedLevel = 7;  // the result screen reports the level started
        if (c.won) {
            seam->sendLevelWin();
        } else {
            seam->sendLevelFail();
        }
        const std::string id = c.id;
        const std::string result = c.won ? "win" : "fail";
        EXPECT_EQ(w.analyticsTrace, (Events{"login-successfull {}", "level_start {\"start\":\"" + id + "\"}",
                                            "level_end {\"" + result + "\":\"" + id + "\"}"}));
        EXPECT_EQ(capture.count("Start Level " + id), 1);
        EXPECT_EQ(capture.count((c.won ? "Win Level " : "Fail Level ") + id), 1);
    }
}

TEST(FirebaseManager, AResultBeforeAnyLevelStartReportsAnEmptyId) {
    AdsWorld w;
    AdObjects o = w.buildAdObjects();
    w.untilReal(0.5);
    velmar::log::Capture capture;
    o.analytics->LvlWin();
    EXPECT_EQ(w.analyticsTrace.back(), R"(level_end {"win":""})");
    EXPECT_NE(capture.text().find("info: Win Level \n"), std::string::npos) << capture.text();
}

TEST(FirebaseManager, AFailedCheckSaysSoOnceAndLevelEventsStillGoOut) {
    AdsWorld w(AdsWorld::Network::Scripted, "", "deps=missing");
    AdObjects o = w.buildAdObjects();
    velmar::log::Capture capture;
    w.untilReal(3);
    EXPECT_EQ(capture.count("Could not resolve all Firebase dependencies: UnavailableMissing"), 1)
        << capture.text();
    EXPECT_EQ(capture.count("error:"), 1);
    EXPECT_FALSE(o.analytics->ready());
    GlobalValues::selectedMode = 0;
    GlobalValues::selectedLevel = 2;
    o.analytics->LvlStart();
    o.analytics->LvlFail();
    o.analytics->GameplayEvent("_start");
    EXPECT_EQ(w.analyticsTrace, (Events{R"(level_start {"start":"1-3"})", R"(level_end {"fail":"1-3"})"}));
    // The log on disk holds the same two events.
    std::ifstream log(w.analytics->logPath());
    int lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace VelmarPkg::adstest
