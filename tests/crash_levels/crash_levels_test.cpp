// Every crash level played end to end in the real program, as a player would play it:
// the level's skilled route must win on the first attempt, flooring it straight ahead
// must wreck the car on the hurdle, and on chain and barrier levels the same straight
// run must get through once the level has been eased after two failed attempts. The
// table is built from the level prefabs on disk, so a new level is covered (or reported
// for its missing routes) without touching this file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = VELMAR_CONTENT_DIR;
const fs::path kInputs = fs::path(VELMAR_SOURCE_DIR) / "tests" / "crash_levels" / "inputs";

// Long enough for the intro, the drive, 2 s of slow motion after the end of the attempt
// and a margin, so the exit state holds the attempt's result.
constexpr double kAttemptSeconds = 25;

using test::runProgram;
using test::RunResult;

// The level numbers that have a prefab, in order.
std::vector<int> levelsOnDisk() {
    std::vector<int> levels;
    const std::regex name("Level([0-9]+)\\.json");
    for (const auto& entry : fs::directory_iterator(kContent / "prefabs" / "levels")) {
        std::smatch m;
        std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) levels.push_back(std::stoi(m[1]));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// The crash scene's per-level hurdle kinds, read from the scene itself.
std::optional<std::string> levelType(int level) {
    std::ifstream in(kContent / "scenes" / "Gameplay.json");
    nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded()) return std::nullopt;
    for (const auto& object : scene["objects"]) {
        if (object.value("name", "") != "GameManager") continue;
        for (const auto& component : object["components"]) {
            if (component.value("type", "") != "GameManager") continue;
            const auto& lvls = component["fields"]["gameLvls"];
            if (level < 0 || level >= static_cast<int>(lvls.size())) return std::nullopt;
            return lvls[static_cast<std::size_t>(level)].value("lvlType", "");
        }
    }
    return std::nullopt;
}

class CrashLevelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velmar-crash-levels-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(GetParam()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path input(const std::string& kind) const {
        return kInputs / ("level" + std::to_string(GetParam()) + "_" + kind + ".input");
    }

    // One attempt at this level with a route; the exit state must be there.
    RunResult attempt(const fs::path& route, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--scene",   "Gameplay",
                                         "--set",     "selectedMode=0",
                                         "--set",     "selectedLevel=" + std::to_string(GetParam()),
                                         "--input",   route.string(),
                                         "--seconds", std::to_string(kAttemptSeconds),
                                         "--trace"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(args, dir_);
    }

    fs::path dir_;
};

TEST_P(CrashLevelTest, WinRouteWinsCrashRouteLosesAndEasingLetsItThrough) {
    const fs::path win = input("win"), crash = input("crash");
    for (const fs::path& p : {win, crash}) {
        ASSERT_TRUE(fs::exists(p))
            << "missing route " << p.filename().string() << " for Level" << GetParam();
    }
    auto type = levelType(GetParam());
    ASSERT_TRUE(type) << "Gameplay has no gameLvls entry for level " << GetParam();

    RunResult won = attempt(win);
    ASSERT_EQ(won.exit, 0) << won.err;
    const nlohmann::json* state = won.exitState();
    ASSERT_NE(state, nullptr) << won.out;
    EXPECT_TRUE((*state)["isWinner"].get<bool>()) << win.filename().string() << " did not win";

    RunResult lost = attempt(crash);
    ASSERT_EQ(lost.exit, 0) << lost.err;
    state = lost.exitState();
    ASSERT_NE(state, nullptr) << lost.out;
    EXPECT_FALSE((*state)["isWinner"].get<bool>()) << crash.filename().string() << " won";
    EXPECT_EQ((*state)["hitCount"], 1) << crash.filename().string() << " never ended the attempt";

    if (*type != "chain" && *type != "barrier") return;
    RunResult eased = attempt(crash, {"--set", "hitCount=2", "--set", "isMakeHurdleEasy=true"});
    ASSERT_EQ(eased.exit, 0) << eased.err;
    state = eased.exitState();
    ASSERT_NE(state, nullptr) << eased.out;
    EXPECT_TRUE((*state)["isWinner"].get<bool>())
        << crash.filename().string() << " did not push through the eased " << *type;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CrashLevelTest, ::testing::ValuesIn(levelsOnDisk()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Every environment (chosen by the level number modulo their count) and every car
// loads and runs without a logged problem, and set-up activates exactly the chosen ones
// with the car placed on the level's start point.
TEST(CrashSceneTest, EveryEnvironmentAndCarLoadsCleanly) {
    const fs::path dir =
        fs::temp_directory_path() / ("velmar-crash-scene-" + std::to_string(::getpid()));
    constexpr int kEnvs = 5, kCars = 4;
    for (int env = 0; env < kEnvs; ++env) {
        for (int car = 0; car < kCars; ++car) {
            SCOPED_TRACE("environment " + std::to_string(env) + ", car " + std::to_string(car));
            RunResult r = runProgram(
                {"--scene", "Gameplay", "--set", "selectedMode=0", "--set",
                 "selectedLevel=" + std::to_string(env), "--set",
                 "selectedCar=" + std::to_string(car), "--frames", "20", "--trace", "--dump-tree"},
                dir);
            ASSERT_EQ(r.exit, 0) << r.err;
            EXPECT_EQ(r.problems(), std::vector<std::string>{});
            const nlohmann::json* tree = r.tree();
            ASSERT_NE(tree, nullptr);
            auto root = [&](const std::string& name) -> const nlohmann::json& {
                for (const auto& o : (*tree)["objects"]) {
                    if (o["name"] == name) return o;
                }
                ADD_FAILURE() << "no root object " << name;
                return (*tree)["objects"][0];
            };
            const auto& envs = root("Envs")["children"];
            const auto& cars = root("Cars")["children"];
            ASSERT_EQ(envs.size(), static_cast<std::size_t>(kEnvs));
            ASSERT_EQ(cars.size(), static_cast<std::size_t>(kCars));
            for (int i = 0; i < kEnvs; ++i) EXPECT_EQ(envs[i]["activeSelf"], i == env);
            for (int i = 0; i < kCars; ++i) EXPECT_EQ(cars[i]["activeSelf"], i == car);
            // Placed on the start point: a few frames of settling move it by centimetres.
            const auto& level = root("Levels")["children"][static_cast<std::size_t>(env)];
            for (const auto& child : level["children"]) {
                if (child["name"] != "PlayerStartPoint") continue;
                const auto& at = child["position"];
                const auto& pos = cars[car]["position"];
                EXPECT_NEAR(pos[0].get<double>(), at[0].get<double>(), 0.5);
                EXPECT_NEAR(pos[2].get<double>(), at[2].get<double>(), 0.5);
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmar
