// The game's screens played in the real program, headless, from its first scene: the
// whole crash loop from the splash to a won level, the result screen, a lost level and
// back to the menu, and the ways out of each screen (back keys, the main-action keys, a
// scene the build lacks, quitting). Each run is checked through its trace: the scenes in
// the order they loaded, the store writes, the log's problems and the game state at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/store/settings_store.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

using test::RunResult;

const fs::path kInputs = fs::path(VELMAR_SOURCE_DIR) / "tests" / "scene_flow" / "inputs";
const fs::path kCrashLoop = kInputs / "crash_loop.input";

// Long enough for the whole loop: the change-car panel's menu button is clicked at
// 47.5 s and the menu loads 0.2 s later.
constexpr double kCrashLoopSeconds = 50;

struct SceneLoad {
    std::string name;
    double t;
};

std::vector<SceneLoad> sceneLoads(const RunResult& r) {
    std::vector<SceneLoad> loads;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "scene") loads.push_back({l["name"], l["t"].get<double>()});
    }
    return loads;
}

std::vector<std::string> sceneNames(const RunResult& r) {
    return r.sceneNames();
}

// The values written under `key`, in order.
std::vector<int> storeWrites(const RunResult& r, const std::string& key) {
    std::vector<int> values;
    for (const auto& [written, value] : r.storeWrites()) {
        if (written == key) values.push_back(value);
    }
    return values;
}

double exitTime(const RunResult& r) {
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "exit") return l["t"].get<double>();
    }
    return -1;
}

// The scene-load times the crash loop's route was timed from (its comments give them);
// a load outside its window means the route presses the wrong screen.
struct Expected {
    const char* scene;
    double from, to;
};
constexpr Expected kLoopScenes[] = {
    {"Splash", 0, 0},        {"Menu", 2.9, 3.1},       {"LevelSelection", 3.95, 4.1},
    {"Gameplay", 5.15, 5.3}, {"Gameover", 24.8, 25.8}, {"Gameplay", 26.0, 27.0},
    {"Menu", 47.5, 48.0},
};

class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velmar-scene-flow-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A run from the build's first scene with a fixed seed and the trace on.
    RunResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--seed", "7", "--trace"});
        return test::runProgram(std::move(args), dir_);
    }

    fs::path writeRoute(const std::string& name, const std::vector<std::string>& lines) {
        fs::path p = dir_ / name;
        std::ofstream out(p);
        for (const auto& l : lines) out << l << "\n";
        return p;
    }

    fs::path dir_;
};

TEST_F(SceneFlowTest, CrashLoopFromTheSplashWinsLosesAndReturnsToTheMenu) {
    // Start eased, as after two failed attempts: the level selection must clear it, so the
    // won level 0 is played in its normal form.
    RunResult r =
        run({"--input", kCrashLoop.string(), "--seconds", std::to_string(kCrashLoopSeconds),
             "--set", "hitCount=2", "--set", "isMakeHurdleEasy=true"});
    ASSERT_EQ(r.exit, 0) << r.err;

    std::vector<std::string> expected;
    for (const Expected& e : kLoopScenes) expected.push_back(e.scene);
    ASSERT_EQ(sceneNames(r), expected);
    std::vector<SceneLoad> loads = sceneLoads(r);
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const Expected& e = kLoopScenes[i];
        EXPECT_GE(loads[i].t, e.from) << e.scene << " (load " << i << ") came early";
        EXPECT_LE(loads[i].t, e.to) << e.scene << " (load " << i << ") came late";
    }
    // Next on the result screen opened level 1, one step, once.
    EXPECT_EQ(storeWrites(r, "TotalLvlUnlock"), std::vector<int>{1});
    EXPECT_EQ(r.problems(), std::vector<std::string>{});

    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr) << r.out;
    EXPECT_EQ((*state)["selectedMode"], 0);
    EXPECT_EQ((*state)["sceneName"], "Gameplay");
    EXPECT_EQ((*state)["selectedLevel"], 1);
    EXPECT_FALSE((*state)["isWinner"].get<bool>()) << "level 1 was not lost";
    EXPECT_EQ((*state)["hitCount"], 1);
    EXPECT_TRUE((*state)["isMakeHurdleEasy"].get<bool>());

    SettingsStore store(dir_ / "data");
    EXPECT_EQ(store.getInt("TotalLvlUnlock"), 1);
}

// The same route stopped when a scene arrives: the state each screen hands on.
TEST_F(SceneFlowTest, CrashLoopHandsTheRightStateToEachScreen) {
    struct Case {
        const char* untilScene;
        int selectedLevel, hitCount;
        bool isMakeHurdleEasy, isWinner;
        std::vector<int> unlockWrites;
    };
    const Case cases[] = {
        // Mode chosen, easing cleared by the level selection, which opens on the
        // furthest open level: level 0 on a new game.
        {"LevelSelection", 0, 0, false, false, {}},
        // Level 0 won: its closing resets the easing; Next not pressed yet.
        {"Gameover", 0, 0, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.untilScene);
        RunResult r = run({"--input", kCrashLoop.string(), "--seconds",
                           std::to_string(kCrashLoopSeconds), "--until-scene", c.untilScene,
                           "--set", "hitCount=2", "--set", "isMakeHurdleEasy=true"});
        ASSERT_EQ(r.exit, 0) << r.err;
        ASSERT_FALSE(sceneNames(r).empty());
        EXPECT_EQ(sceneNames(r).back(), c.untilScene);
        const nlohmann::json* state = r.exitState();
        ASSERT_NE(state, nullptr) << r.out;
        EXPECT_EQ((*state)["selectedMode"], 0);
        EXPECT_EQ((*state)["sceneName"], "Gameplay");
        EXPECT_EQ((*state)["selectedLevel"], c.selectedLevel);
        EXPECT_EQ((*state)["hitCount"], c.hitCount);
        EXPECT_EQ((*state)["isMakeHurdleEasy"].get<bool>(), c.isMakeHurdleEasy);
        EXPECT_EQ((*state)["isWinner"].get<bool>(), c.isWinner);
        EXPECT_EQ(storeWrites(r, "TotalLvlUnlock"), c.unlockWrites);
    }
}

// Where the keys and buttons of each screen lead. Routes start on the screen itself
// (its scene loads at 0), or from the splash where the screen needs the menu's choices.
TEST_F(SceneFlowTest, BackAndMainKeysLeadWhereTheyShould) {
    const std::string toLevelSelection[] = {
        R"({"t": 3.5, "click": "MenuCanvas/ModePanel/CrashButton"})",
        R"({"t": 4.0, "click": "MenuCanvas/ModePanel/SelectButton"})",
    };
    auto tap = [](double t, const char* key) {
        return std::vector<std::string>{
            "{\"t\": " + std::to_string(t) + ", \"key\": \"" + key + "\", \"down\": true}",
            "{\"t\": " + std::to_string(t + 0.1) + ", \"key\": \"" + key + "\", \"down\": false}"};
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> route;
        std::vector<std::string> scenes;
    };
    auto fromSplash = [&](std::vector<std::string> more) {
        std::vector<std::string> route(std::begin(toLevelSelection), std::end(toLevelSelection));
        route.insert(route.end(), more.begin(), more.end());
        return route;
    };
    const Case cases[] = {
        {"level selection, Escape",
         {},
         fromSplash(tap(5.0, "Escape")),
         {"Splash", "Menu", "LevelSelection", "Menu"}},
        {"level selection, back button",
         {},
         fromSplash({R"({"t": 5.0, "click": "LevelCanvas/TopBar/BackButton"})"}),
         {"Splash", "Menu", "LevelSelection", "Menu"}},
        {"level selection, Return plays",
         {},
         fromSplash(tap(5.0, "Return")),
         {"Splash", "Menu", "LevelSelection", "Gameplay"}},
        {"won result, Escape",
         {"--scene", "Gameover", "--set", "isWinner=true"},
         tap(1.0, "Escape"),
         {"Gameover", "Menu"}},
        {"lost result, Escape",
         {"--scene", "Gameover", "--set", "isWinner=false"},
         tap(1.0, "Escape"),
         {"Gameover", "Menu"}},
        {"won result, Return is Next",
         {"--scene", "Gameover", "--set", "isWinner=true", "--set", "selectedLevel=3"},
         tap(1.0, "Return"),
         {"Gameover", "Gameplay"}},
        {"won result, replay",
         {"--scene", "Gameover", "--set", "isWinner=true"},
         {R"({"t": 1.0, "click": "ResultCanvas/Win/ReplayButton"})"},
         {"Gameover", "Gameplay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(),
                    {"--input", writeRoute("route.input", c.route).string(), "--seconds", "7"});
        RunResult r = run(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(sceneNames(r), c.scenes);
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
    }
}

// Next on the result screen advances the level once, whichever way it is pressed.
TEST_F(SceneFlowTest, NextFromTheResultScreenOpensTheFollowingLevel) {
    RunResult r = run({"--scene", "Gameover", "--set", "isWinner=true", "--set", "selectedLevel=3",
                       "--store", "TotalLvlUnlock=3", "--input",
                       writeRoute("next.input", {R"({"t": 1.0, "key": "Return", "down": true})",
                                                 R"({"t": 1.1, "key": "Return", "down": false})"})
                           .string(),
                       "--until-scene", "Gameplay", "--seconds", "5"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(sceneNames(r), (std::vector<std::string>{"Gameover", "Gameplay"}));
    // --store writes first, then Next's one step.
    EXPECT_EQ(storeWrites(r, "TotalLvlUnlock"), (std::vector<int>{3, 4}));
    const nlohmann::json* state = r.exitState();
    ASSERT_NE(state, nullptr) << r.out;
    EXPECT_EQ((*state)["selectedLevel"], 4);
}

// Escape on the menu does nothing at all; the garage button opens the garage, and
// Free ride goes straight to the free-mode scene (free mode has no level selection).
TEST_F(SceneFlowTest, EscapeDoesNothingOnTheMenuAndItsButtonsOpenTheirScreens) {
    RunResult garage = run(
        {"--input",
         writeRoute("menu.input", {R"({"t": 3.5, "key": "Escape", "down": true})",
                                   R"({"t": 3.6, "key": "Escape", "down": false})",
                                   R"({"t": 5.0, "click": "MenuCanvas/ModePanel/CrashButton"})",
                                   R"({"t": 5.5, "click": "MenuCanvas/GarageButton"})"})
             .string(),
         "--seconds", "6"});
    ASSERT_EQ(garage.exit, 0) << garage.err;
    EXPECT_EQ(sceneNames(garage), (std::vector<std::string>{"Splash", "Menu", "Garage"}));
    EXPECT_EQ(garage.problems(), std::vector<std::string>{});
    EXPECT_NEAR(exitTime(garage), 6.0, 1e-6);
    const nlohmann::json* state = garage.exitState();
    ASSERT_NE(state, nullptr) << garage.out;
    EXPECT_EQ((*state)["selectedMode"], 0);

    RunResult freeRide = run(
        {"--input",
         writeRoute("free.input", {R"({"t": 4.0, "click": "MenuCanvas/ModePanel/FreeButton"})"})
             .string(),
         "--seconds", "5"});
    ASSERT_EQ(freeRide.exit, 0) << freeRide.err;
    EXPECT_EQ(sceneNames(freeRide), (std::vector<std::string>{"Splash", "Menu", "FreeMode"}));
    EXPECT_EQ(freeRide.problems(), std::vector<std::string>{});
    state = freeRide.exitState();
    ASSERT_NE(state, nullptr) << freeRide.out;
    EXPECT_EQ((*state)["selectedMode"], 2);
    EXPECT_EQ((*state)["sceneName"], "FreeMode");
}

// Quitting from the menu ends the run at once with exit code 0, and what the screens
// stored on the way is on disk.
TEST_F(SceneFlowTest, QuitFromTheMenuEndsTheRunWithTheStoreCommitted) {
    // With every level bought, opening the level selection writes the unlock values.
    RunResult r = run(
        {"--store", "AllLvls=1", "--input",
         writeRoute("quit.input", {R"({"t": 3.5, "click": "MenuCanvas/ModePanel/CrashButton"})",
                                   R"({"t": 4.0, "click": "MenuCanvas/ModePanel/SelectButton"})",
                                   R"({"t": 5.0, "click": "LevelCanvas/TopBar/BackButton"})",
                                   R"({"t": 6.0, "click": "MenuCanvas/QuitButton"})"})
             .string(),
         "--seconds", "30"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(sceneNames(r),
              (std::vector<std::string>{"Splash", "Menu", "LevelSelection", "Menu"}));
    EXPECT_LT(exitTime(r), 6.2) << "the run did not end at the quit button";
    EXPECT_EQ(r.problems(), std::vector<std::string>{});

    SettingsStore store(dir_ / "data");
    EXPECT_EQ(store.getInt("TotalLvlUnlock"), 9);
    EXPECT_EQ(store.getInt("TotalLvlUnlock0"), 5);
    EXPECT_EQ(store.getInt("AllLvls"), 1);
}

}  // namespace
}  // namespace velmar
