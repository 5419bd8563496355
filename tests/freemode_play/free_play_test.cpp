// Free mode in the real program, headless, on the shipped "FreeMode" scene: scripted
// drives collect the keys of levels 0 and 1, one wrecks the car against the fence, and
// a player's way from the menu runs through a completed level, a wreck, Restart, a
// second wreck and the rewarded ad for the next car; an ad that does not pay leaves the
// car alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

const fs::path kInputs = fs::path(VELMAR_SOURCE_DIR) / "tests" / "freemode_play" / "inputs";

class FreePlayTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::freshTestFolder("velmar-free-play"); }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult play(std::vector<std::string> args) {
        args.insert(args.end(), {"--trace", "--dump-tree"});
        RunResult r = test::runProgram(args, dir_);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
        return r;
    }
    static RunResult inFreeMode(FreePlayTest& t, int level, const std::string& input, double seconds,
                                std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--scene", "FreeMode", "--set",
                                         "freeModeLvl=" + std::to_string(level), "--input",
                                         (kInputs / input).string(), "--seconds",
                                         std::to_string(seconds)};
        args.insert(args.end(), extra.begin(), extra.end());
        return t.play(args);
    }
    // Whether the object at `path` is active itself; fails the test when it is missing.
    static bool active(const RunResult& r, const std::string& path) {
        const nlohmann::json* tree = r.tree();
        const nlohmann::json* o = tree ? RunResult::objectBelow(*tree, path) : nullptr;
        EXPECT_NE(o, nullptr) << "no " << path << " in the tree";
        return o && (*o)["activeSelf"].get<bool>();
    }
    static bool present(const RunResult& r, const std::string& path) {
        const nlohmann::json* tree = r.tree();
        return tree && RunResult::objectBelow(*tree, path);
    }

    fs::path dir_;
};

TEST_F(FreePlayTest, KeyRoutesCompleteLevelsZeroAndOne) {
    for (int level : {0, 1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        RunResult r = inFreeMode(*this, level, "level" + std::to_string(level) + "_keys.input", 22);
        const nlohmann::json* state = r.exitState();
        ASSERT_NE(state, nullptr) << r.out;
        EXPECT_TRUE((*state)["isGameover"].get<bool>()) << "the level was not completed";
        EXPECT_EQ((*state)["freeModeLvl"], level);
        const std::string keys = "Levels/Level" + std::to_string(level) + "/Key";
        for (int k = 0; k <= level; ++k) {
            EXPECT_FALSE(active(r, keys + std::to_string(k))) << "key " << k << " not picked up";
            EXPECT_TRUE(active(r, "KeysCanvas/KeyMarks/" + std::to_string(k)));
        }
        EXPECT_FALSE(active(r, "KeysCanvas/KeyMarks/" + std::to_string(level + 1)));
        EXPECT_TRUE(active(r, "CompleteCanvas/Panel"));
        EXPECT_FALSE(active(r, "ReviveCanvas/RevivePanel"));
        EXPECT_FALSE(active(r, "Overlay/BrokenGlass"));
    }
}

// Loop times of the trace's log lines with this text.
std::vector<double> logTimes(const RunResult& r, const std::string& text) {
    std::vector<double> times;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "log" && l.value("text", "") == text) times.push_back(l["t"].get<double>());
    }
    return times;
}

const std::string kWrecked = "Free mode: the car is wrecked";

// The crates tear a door off, the fence at full speed loosens or tears off the rest, and
// the car rams the fence as often as it takes until no panel is left and the next blow
// wrecks it.
TEST_F(FreePlayTest, WreckShowsTheBrokenGlassThenTheReviveScreenThreeSecondsLater) {
    RunResult full = inFreeMode(*this, 1, "level1_wreck.input", 95);
    const std::vector<double> wrecks = logTimes(full, kWrecked);
    ASSERT_EQ(wrecks.size(), 1u) << "the route did not wreck the car (once)";
    const nlohmann::json* state = full.exitState();
    ASSERT_NE(state, nullptr) << full.out;
    EXPECT_TRUE((*state)["isGameover"].get<bool>());
    EXPECT_TRUE(active(full, "Overlay/BrokenGlass"));
    EXPECT_TRUE(active(full, "ReviveCanvas/RevivePanel"));
    EXPECT_FALSE(active(full, "Levels/Level1/Key0")) << "the first key was picked up";
    EXPECT_TRUE(active(full, "Levels/Level1/Key1")) << "a wreck, not a completed level";
    for (const char* panel : {"DoorL", "DoorR", "BonnetPanel", "BootPanel"}) {
        EXPECT_FALSE(present(full, std::string("Cars/Coupe/") + panel)) << panel << " still on the car";
        EXPECT_TRUE(present(full, panel)) << panel << " lies in the world";
    }
    const nlohmann::json* car = full.object("Cars/Coupe");
    ASSERT_NE(car, nullptr);
    EXPECT_LT((*car)["position"][0].get<double>(), -340) << "the car is not at the west fence";

    // The same drive stopped just before and just after the 3 s of broken glass.
    RunResult waiting = inFreeMode(*this, 1, "level1_wreck.input", wrecks[0] + 2.9);
    EXPECT_TRUE(active(waiting, "Overlay/BrokenGlass"));
    EXPECT_FALSE(active(waiting, "ReviveCanvas/RevivePanel"));
    RunResult revived = inFreeMode(*this, 1, "level1_wreck.input", wrecks[0] + 3.1);
    EXPECT_TRUE(active(revived, "ReviveCanvas/RevivePanel"));
}

TEST_F(FreePlayTest, FromTheMenuThroughAWreckAndRestartToTheRewardedNextCar) {
    RunResult r = play({"--input", (kInputs / "menu_to_next_car.input").string(), "--seconds", "238"});
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"Splash", "Menu", "FreeMode", "FreeMode",
                                                         "FreeMode", "FreeMode"}))
        << "Free ride, Next, Restart, the next car";
    EXPECT_EQ(logTimes(r, "Free mode: level 0 (freeModeLvl) complete").size(), 1u);
    EXPECT_EQ(logTimes(r, kWrecked).size(), 2u) << "level 1 wrecked before and after Restart";
    int carEvents = 0;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "analytics" && l.value("name", "").rfind("2fmodecar", 0) == 0) ++carEvents;
    }
    EXPECT_EQ(carEvents, 1);
    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr) << r.out;
    EXPECT_EQ((*state)["freeModeLvl"], 1) << "Restart and the reward keep the level";
    EXPECT_EQ((*state)["activeCar"], 1);
    EXPECT_EQ((*state)["rewardType"], "ucar");
    EXPECT_FALSE(active(r, "Cars/Coupe"));
    EXPECT_TRUE(active(r, "Cars/Pickup"));
    EXPECT_TRUE(active(r, "Levels/Level1"));
    EXPECT_FALSE(active(r, "Levels/Level0"));
}

// An ad that never pays (closed early, or none to show) leaves the revive screen open and
// the car as it was; Restart still works.
TEST_F(FreePlayTest, AnAdThatDoesNotPayLeavesTheReviveScreenAndTheCar) {
    for (const char* ads : {"watch=close-early", "fill=0"}) {
        SCOPED_TRACE(ads);
        RunResult r = play({"--input", (kInputs / "menu_ad_then_restart.input").string(), "--ads",
                            ads, "--seconds", "113"});
        EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"Splash", "Menu", "FreeMode", "FreeMode"}))
            << "Restart after the ad";
        EXPECT_EQ(logTimes(r, kWrecked).size(), 1u);
        for (const auto& l : r.lines) {
            EXPECT_NE(l.value("name", "").rfind("2fmodecar", 0), 0u) << "no next-car event";
        }
        const nlohmann::json* state = r.exitState();
        ASSERT_NE(state, nullptr) << r.out;
        EXPECT_EQ((*state)["activeCar"], 0);
        EXPECT_TRUE(active(r, "Cars/Coupe"));
    }
}

// Leaving for the menu brings free mode back to its first level and car.
TEST_F(FreePlayTest, MenuFromTheCompletionScreenResetsTheProgress) {
    RunResult r = inFreeMode(*this, 1, "level1_then_menu.input", 24, {"--set", "activeCar=2"});
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"FreeMode", "Menu"}));
    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr) << r.out;
    EXPECT_EQ((*state)["freeModeLvl"], 0);
    EXPECT_EQ((*state)["activeCar"], 0);
}

}  // namespace
}  // namespace velmar
