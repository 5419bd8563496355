// Stunt mode played end to end in the real program, on real physics: every course's
// route reaches the finish and opens the next level; a fall into the water opens the
// revive prompt, whose countdown loses the level and whose button puts a fresh car back
// at the last checkpoint (or the start); a car wrecked on the spiked barrels moves on to
// the next stunt car; and the road a new player takes, from the menu through a win to
// the next level. The course table is built from the level prefabs on disk, so a new
// course is covered (or reported for its missing route) without touching this file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = VELMAR_CONTENT_DIR;
const fs::path kInputs = fs::path(VELMAR_SOURCE_DIR) / "tests" / "stunt_levels" / "inputs";
constexpr const char* kReviveButton = "ReviveCanvas/Panel/ReviveButton";

using test::runProgram;
using test::RunResult;

std::vector<int> coursesOnDisk() {
    std::vector<int> levels;
    const std::regex name("StuntLevel([0-9]+)\\.json");
    for (const auto& entry : fs::directory_iterator(kContent / "prefabs" / "stunt" / "levels")) {
        std::smatch m;
        std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) levels.push_back(std::stoi(m[1]));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// One stunt attempt: the level, a route, and what else the run needs.
RunResult attempt(const fs::path& dir, int level, const fs::path& route, double seconds,
                  std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--scene",   "StuntGamePlay",
                                     "--set",     "selectedMode=1",
                                     "--set",     "selectedLevel=" + std::to_string(level),
                                     "--input",   route.string(),
                                     "--seconds", std::to_string(seconds),
                                     "--trace"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(args, dir);
}

// The route with the revive button pressed at `t`, and the gas held from just after.
fs::path withRevive(const fs::path& dir, const fs::path& route, double t) {
    fs::path out = dir / ("revive-" + route.filename().string());
    std::ifstream in(route);
    std::ofstream o(out);
    o << in.rdbuf() << "{\"t\": " << t << ", \"click\": \"" << kReviveButton << "\"}\n"
      << "{\"t\": " << t + 0.1 << ", \"key\": \"Up\", \"down\": true}\n";
    return out;
}

int storedValue(const RunResult& r, const std::string& key) {
    int value = -1;
    for (const auto& [k, v] : r.storeWrites()) {
        if (k == key) value = v;
    }
    return value;
}

// Root objects of the dumped tree that carry the stunt car behaviour and are active:
// the car in play, whether the one placed at start or a revived copy.
std::vector<const nlohmann::json*> activeStuntCars(const nlohmann::json& node) {
    std::vector<const nlohmann::json*> found;
    auto visit = [&](auto& self, const nlohmann::json& o) -> void {
        const auto& comps = o["components"];
        if (o["activeInHierarchy"].get<bool>() &&
            std::find(comps.begin(), comps.end(), "StuntPlayer") != comps.end()) {
            found.push_back(&o);
        }
        for (const auto& c : o["children"]) self(self, c);
    };
    for (const auto& o : node["objects"]) visit(visit, o);
    return found;
}

class StuntCourseTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { dir_ = test::freshTestFolder("velmar-stunt-courses"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(StuntCourseTest, TheRouteReachesTheFinishAndOpensTheNextLevel) {
    const int level = GetParam();
    const fs::path route = kInputs / ("level" + std::to_string(level) + "_win.input");
    ASSERT_TRUE(fs::exists(route)) << "missing route " << route.filename().string();
    RunResult r = attempt(dir_, level, route, 30);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr) << r.out;
    EXPECT_TRUE((*state)["isWinner"].get<bool>()) << route.filename().string() << " did not win";
    EXPECT_EQ((*state)["sceneName"], "StuntGamePlay");
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"StuntGamePlay", "Gameover"}));
    EXPECT_EQ(storedValue(r, "TotalLvlUnlock1"), level + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, StuntCourseTest, ::testing::ValuesIn(coursesOnDisk()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

class StuntAttemptTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::freshTestFolder("velmar-stunt-attempts"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Off the deck at about 4 s: the prompt's five seconds run out and the level is lost;
// the lost result screen's buttons (its Menu here) lead back to the stunt scene.
TEST_F(StuntAttemptTest, AFallIntoTheWaterLosesOnceTheCountdownRunsOut) {
    const fs::path route = dir_ / "fall-then-menu.input";
    {
        std::ifstream in(kInputs / "level0_fall.input");
        std::ofstream o(route);
        o << in.rdbuf() << R"({"t": 11, "click": "ResultCanvas/Lose/MenuButton"})"
          << "\n";
    }
    RunResult r = attempt(dir_, 0, route, 10.5);
    ASSERT_EQ(r.exit, 0) << r.err;
    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr) << r.out;
    EXPECT_FALSE((*state)["isWinner"].get<bool>());
    EXPECT_EQ((*state)["sceneName"], "StuntGamePlay");
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"StuntGamePlay", "Gameover"}));
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "scene" && l.value("name", "") == "Gameover") {
            EXPECT_GT(l["t"].get<double>(), 7.5) << "the level ended before the countdown did";
        }
    }
    RunResult back = attempt(dir_, 0, route, 12);
    ASSERT_EQ(back.exit, 0) << back.err;
    EXPECT_EQ(back.sceneNames(),
              (std::vector<std::string>{"StuntGamePlay", "Gameover", "StuntGamePlay"}));
}

struct Revival {
    const char* name;
    int level;
    const char* route;
    double reviveAt;
    float expectZ;  // where the fresh car stands along the course: the start or a checkpoint
};

void PrintTo(const Revival& r, std::ostream* os) {
    *os << r.name;
}

class StuntRevivalTest : public StuntAttemptTest, public ::testing::WithParamInterface<Revival> {};

// Revived before the bar runs out: no loss, and a fresh car stands where the player
// comes back (the car that fell left behind inactive), ready to drive off at once.
TEST_P(StuntRevivalTest, ReviveButtonPutsAFreshCarBack) {
    const Revival& c = GetParam();
    const fs::path route = withRevive(dir_, kInputs / c.route, c.reviveAt);
    auto carAt = [&](double seconds) -> nlohmann::json {
        RunResult r = attempt(dir_, c.level, route, seconds, {"--dump-tree"});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.sceneNames(), std::vector<std::string>{"StuntGamePlay"});
        const nlohmann::json* tree = r.tree();
        if (!tree) return {};
        auto cars = activeStuntCars(*tree);
        EXPECT_EQ(cars.size(), 1u);
        return cars.empty() ? nlohmann::json{} : *cars[0];
    };
    const nlohmann::json placed = carAt(c.reviveAt + 0.05);
    ASSERT_TRUE(placed.is_object());
    EXPECT_EQ(placed["path"], placed["name"]) << "the fresh car is a copy without a parent";
    EXPECT_NEAR(placed["position"][0].get<double>(), 0, 0.5);
    EXPECT_NEAR(placed["position"][2].get<double>(), c.expectZ, 0.5);
    EXPECT_GT(placed["position"][1].get<double>(), 12) << "not on the deck";

    const nlohmann::json driving = carAt(c.reviveAt + 2);
    ASSERT_TRUE(driving.is_object());
    EXPECT_GT(driving["position"][2].get<double>(), c.expectZ + 5)
        << "the fresh car does not drive";
    for (const auto& child : driving["children"]) {
        const std::string name = child["name"];
        // Straight back to driving: no intro shots, and nothing of a wreck.
        if (name == "VCams" || name == "Fire" || name == "CrashCam") {
            EXPECT_FALSE(child["activeInHierarchy"].get<bool>()) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FromTheWater, StuntRevivalTest,
                         ::testing::Values(Revival{"NoCheckpointBackAtTheStart", 0,
                                                   "level0_fall.input", 5.5, 5},
                                           Revival{"AtTheCheckpointPassed", 2,
                                                   "level2_fall_after_checkpoint.input", 10, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three spiked barrels wreck the car (6 -> 3 -> 1 -> 0); 8 s later the prompt opens and
// its countdown loses the level. Revived instead, the wreck moves on to the next car.
TEST_F(StuntAttemptTest, AWreckLosesOrMovesOnToTheNextStuntCar) {
    const fs::path route = kInputs / "level6_wreck.input";
    RunResult lost = attempt(dir_ / "lost", 6, route, 26);
    ASSERT_EQ(lost.exit, 0) << lost.err;
    const nlohmann::json* state = lost.exitState();
    ASSERT_NE(state, nullptr) << lost.out;
    EXPECT_FALSE((*state)["isWinner"].get<bool>());
    EXPECT_EQ(lost.sceneNames(), (std::vector<std::string>{"StuntGamePlay", "Gameover"}));

    RunResult next = attempt(dir_ / "next", 6, withRevive(dir_, route, 20), 21, {"--dump-tree"});
    ASSERT_EQ(next.exit, 0) << next.err;
    EXPECT_EQ(next.sceneNames(), (std::vector<std::string>{"StuntGamePlay", "StuntGamePlay"}));
    EXPECT_EQ(storedValue(next, "activecar"), 1);
    const nlohmann::json* tree = next.tree();
    ASSERT_NE(tree, nullptr);
    auto cars = activeStuntCars(*tree);
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ((*cars[0])["path"], "Cars/StuntPickup");
}

// Every stunt car under every weather loads without a logged problem and starts on the
// course's start point.
TEST_F(StuntAttemptTest, EveryCarAndWeatherLoadsCleanly) {
    constexpr int kCars = 3, kWeathers = 3;
    for (int car = 0; car < kCars; ++car) {
        for (int weather = 0; weather < kWeathers; ++weather) {
            SCOPED_TRACE("car " + std::to_string(car) + ", weather " + std::to_string(weather));
            RunResult r = runProgram(
                {"--scene", "StuntGamePlay", "--set", "selectedMode=1", "--set",
                 "selectedLevel=" + std::to_string(car + 3 * weather), "--set",
                 "weather=" + std::to_string(weather), "--store",
                 "activecar=" + std::to_string(car), "--frames", "30", "--trace", "--dump-tree"},
                dir_);
            ASSERT_EQ(r.exit, 0) << r.err;
            EXPECT_EQ(r.problems(), std::vector<std::string>{});
            const nlohmann::json* tree = r.tree();
            ASSERT_NE(tree, nullptr);
            auto cars = activeStuntCars(*tree);
            ASSERT_EQ(cars.size(), 1u);
            const auto& pos = (*cars[0])["position"];
            EXPECT_NEAR(pos[0].get<double>(), 0, 0.2);
            EXPECT_NEAR(pos[2].get<double>(), 5, 0.5);
        }
    }
}

// Esc pauses a course and resumes it; the pad's Start does the same.
TEST_F(StuntAttemptTest, EscapeOrStartTogglesThePause) {
    const fs::path route = dir_ / "pause.input";
    std::ofstream(route) << R"({"t": 0.0, "key": "Up", "down": true}
{"t": 3.0, "key": "Escape", "down": true}
{"t": 3.1, "key": "Escape", "down": false}
{"t": 4.0, "key": "Escape", "down": true}
{"t": 4.1, "key": "Escape", "down": false}
{"t": 5.0, "pad": "Start", "down": true}
{"t": 5.1, "pad": "Start", "down": false}
)";
    RunResult r = attempt(dir_, 0, route, 5.5);
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::pair<double, double>> scales;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "timescale" && l["t"].get<double>() < 5.5) {
            scales.emplace_back(l["t"].get<double>(), l["value"].get<double>());
        }
    }
    ASSERT_EQ(scales.size(), 3u) << r.out;
    EXPECT_NEAR(scales[0].first, 3.1, 0.05);
    EXPECT_EQ(scales[0].second, 0);
    EXPECT_NEAR(scales[1].first, 4.1, 0.05);
    EXPECT_EQ(scales[1].second, 1);
    EXPECT_NEAR(scales[2].first, 5.1, 0.05);
    EXPECT_EQ(scales[2].second, 0);
}

// A new player's road: the menu, stunt mode at night, the first level, the finish, the
// result screen's Next, and the second level opened in the stunt scene.
TEST_F(StuntAttemptTest, FromTheMenuThroughAWinToTheNextLevel) {
    const fs::path route = dir_ / "menu.input";
    std::ofstream(route) << R"({"t": 0.5, "click": "MenuCanvas/ModePanel/StuntButton"}
{"t": 1.0, "click": "MenuCanvas/ModePanel/NightButton"}
{"t": 1.5, "click": "MenuCanvas/ModePanel/SelectButton"}
{"t": 3.0, "click": "LevelCanvas/Levels/0"}
{"t": 3.5, "click": "LevelCanvas/Footer/PlayButton"}
{"t": 4.5, "key": "Up", "down": true}
{"t": 16.0, "key": "Up", "down": false}
{"t": 18.0, "click": "ResultCanvas/Win/NextButton"}
)";
    RunResult r = runProgram(
        {"--scene", "Menu", "--input", route.string(), "--seconds", "20", "--trace"}, dir_);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"Menu", "LevelSelection", "StuntGamePlay",
                                                        "Gameover", "StuntGamePlay"}));
    EXPECT_EQ(storedValue(r, "TotalLvlUnlock1"), 1);
    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ((*state)["selectedLevel"], 1);
    EXPECT_EQ((*state)["selectedMode"], 1);
    EXPECT_EQ((*state)["weather"], 2);
}

}  // namespace
}  // namespace velmar
