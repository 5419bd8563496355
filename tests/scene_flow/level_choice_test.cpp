// The level selection's choice, played from the splash in the real program: the screen
// opens on the furthest open level, so Play never starts a locked one, not on a new game
// (whose default choice, level index 1, is locked) and not after a press that got past
// a lock; a refused Play keeps the player on the screen with an open level chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

using test::RunResult;

// Menu at 3 s, level selection at about 4.02 s (the crash loop's timings).
const std::vector<std::string> kToLevelSelection = {
    R"({"t": 3.5, "click": "MenuCanvas/ModePanel/CrashButton"})",
    R"({"t": 4.0, "click": "MenuCanvas/ModePanel/SelectButton"})",
};

std::vector<std::string> play(double t) {
    return {"{\"t\": " + std::to_string(t) + ", \"key\": \"Return\", \"down\": true}",
            "{\"t\": " + std::to_string(t + 0.1) + ", \"key\": \"Return\", \"down\": false}"};
}

TEST(LevelChoiceTest, PlayStartsTheFurthestOpenLevelAndNeverALockedOne) {
    struct Case {
        const char* name;
        std::vector<std::string> store;  // --store values
        std::vector<std::string> route;  // after the way to the level selection
        std::vector<std::string> scenes;
        int level;  // the level Gameplay started with, or left chosen on the screen
        bool refused;
    };
    const std::vector<std::string> toPlay = {"Splash", "Menu", "LevelSelection", "Gameplay"};
    std::vector<std::string> pressLocked = {R"({"t": 4.8, "click": "LevelCanvas/Levels/4"})"};
    auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"a new game", {}, play(5.0), toPlay, 0, false},
        {"three levels won", {"TotalLvlUnlock=3"}, play(5.0), toPlay, 3, false},
        {"a locked level pressed, then Play",
         {},
         then(pressLocked, play(5.3)),
         {"Splash", "Menu", "LevelSelection"},
         0,
         true},
        {"... and Play again", {}, then(then(pressLocked, play(5.3)), play(6.0)), toPlay, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = test::freshTestFolder("velmar-level-choice");
        fs::path route = dir / "route.input";
        {
            std::ofstream out(route);
            for (const auto& l : then(kToLevelSelection, c.route)) out << l << "\n";
        }
        std::vector<std::string> args = {"--seed",       "7",         "--trace", "--input",
                                         route.string(), "--seconds", "7.5"};
        for (const auto& s : c.store) args.insert(args.end(), {"--store", s});
        RunResult r = test::runProgram(args, dir);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.sceneNames(), c.scenes);
        const nlohmann::json* state = r.exitState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ((*state)["selectedLevel"], c.level);
        bool told = false;
        for (const auto& p : r.problems()) told = told || p.find("is locked") != std::string::npos;
        EXPECT_EQ(told, c.refused) << "the refusal is logged";
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace velmar
