// The free ride's pause, played in the real program on the shipped scene: Escape stops
// the car where it is and shows the pause panel, Escape again drives on, the panel's
// Menu leaves for the menu (the free ride starting over), and a wrecked car waiting for
// its revive screen cannot be paused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

const fs::path kFreeInputs = fs::path(VELMAR_SOURCE_DIR) / "tests" / "freemode_play" / "inputs";

std::string key(double t, const char* name, bool down) {
    return R"({"t": )" + std::to_string(t) + R"(, "key": ")" + name + R"(", "down": )" +
           (down ? "true" : "false") + "}\n";
}
std::string tap(double t, const char* name) {
    return key(t, name, true) + key(t + 0.1, name, false);
}
// The window loses the keyboard at `t` and has it back a moment later.
std::string focusAway(double t) {
    return R"({"t": )" + std::to_string(t) + R"(, "focus": false})" + "\n" + R"({"t": )" +
           std::to_string(t + 0.2) + R"(, "focus": true})" + "\n";
}

// `route` with the lines of `extra` (in time order) each placed where its time comes: a
// script runs in time order, and the extra lines may span later lines of the route.
std::string mergeByTime(const std::string& route, const std::string& extra) {
    const auto timeOf = [](const std::string& line) {
        const auto parsed = nlohmann::json::parse(line, nullptr, false);
        return parsed.is_object() && parsed.contains("t") ? parsed["t"].get<double>() : -1.0;
    };
    std::vector<std::string> pending;
    std::istringstream extraLines(extra);
    for (std::string line; std::getline(extraLines, line);) pending.push_back(line);
    std::size_t next = 0;
    std::istringstream in(route);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const double t = timeOf(line);  // comments (no time) stay where they are
        while (t >= 0 && next < pending.size() && timeOf(pending[next]) < t)
            out += pending[next++] + "\n";
        out += line + "\n";
    }
    while (next < pending.size()) out += pending[next++] + "\n";
    return out;
}

// The time scale's changes while the run played (the program's exit, which unloads the
// scene, sets none that counts).
std::vector<double> timeScales(const RunResult& r, double before) {
    std::vector<double> scales;
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "timescale" && l["t"].get<double>() < before - 1e-6)
            scales.push_back(l["value"].get<double>());
    }
    return scales;
}

class FreeRidePause : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::freshTestFolder("velmar-free-pause"); }
    void TearDown() override { fs::remove_all(dir_); }

    // The free ride driven by `input` (written to a file) for `seconds`.
    RunResult ride(const std::string& input, double seconds, int level = 0) {
        const fs::path file = dir_ / ("ride" + std::to_string(runs_++) + ".input");
        std::ofstream(file) << input;
        RunResult r = test::runProgram(
            {"--scene", "FreeMode", "--set", "freeModeLvl=" + std::to_string(level), "--input",
             file.string(), "--seconds", std::to_string(seconds), "--trace", "--dump-tree"},
            dir_ / ("run" + std::to_string(runs_)));
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
        return r;
    }
    static double carZ(const RunResult& r) {
        const nlohmann::json* car = r.object("Cars/Coupe");
        EXPECT_NE(car, nullptr);
        return car ? (*car)["position"][2].get<double>() : 0;
    }
    static bool activeSelf(const RunResult& r, const std::string& path) {
        const nlohmann::json* o = r.object(path);
        EXPECT_NE(o, nullptr) << path;
        return o && (*o)["activeSelf"].get<bool>();
    }

    fs::path dir_;
    int runs_ = 0;
};

TEST_F(FreeRidePause, EscapeStopsTheCarWhereItIsAndEscapeAgainDrivesOn) {
    const std::string gas = key(0.5, "Up", true);
    const double atPause = carZ(ride(gas, 3.1));  // the release of Escape pauses

    RunResult paused = ride(gas + tap(3, "Escape"), 6);
    EXPECT_EQ(timeScales(paused, 6), std::vector<double>{0});
    EXPECT_TRUE(activeSelf(paused, "PauseCanvas/PausePanel"));
    EXPECT_NEAR(carZ(paused), atPause, 0.5) << "the car went on while paused";

    RunResult resumed = ride(gas + tap(3, "Escape") + tap(4, "Escape"), 6);
    EXPECT_EQ(timeScales(resumed, 6), (std::vector<double>{0, 1}));
    EXPECT_FALSE(activeSelf(resumed, "PauseCanvas/PausePanel"));
    EXPECT_GT(carZ(resumed), atPause + 10) << "the car did not drive on after the resume";
}

// The window losing the keyboard pauses too.
TEST_F(FreeRidePause, MenuOnThePausePanelLeavesForTheMenuAndStartsTheRideOver) {
    RunResult r = ride(focusAway(1) + tap(2, "M"), 3, 2);
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"FreeMode", "Menu"}));
    EXPECT_EQ(timeScales(r, 3), (std::vector<double>{0, 1})) << "the menu is not left paused";
    ASSERT_NE(r.exitState(), nullptr);
    EXPECT_EQ((*r.exitState())["freeModeLvl"], 0);
}

// The fence route wrecks the car; Escape, or the window losing the keyboard, between the
// wreck and its revive screen (the driving controls are already gone) pauses nothing,
// and the revive screen comes.
TEST_F(FreeRidePause, AWreckedCarCannotBePaused) {
    const std::string route = test::slurpFile(kFreeInputs / "level1_wreck.input");
    RunResult wreck = ride(route, 60, 1);
    double wreckedAt = -1;
    for (const auto& l : wreck.lines)
        if (l.value("text", "") == "Free mode: the car is wrecked")
            wreckedAt = l["t"].get<double>();
    ASSERT_GT(wreckedAt, 0) << "the route no longer wrecks the car";

    RunResult r = ride(mergeByTime(route, tap(wreckedAt + 1, "Escape") + focusAway(wreckedAt + 2)),
                       wreckedAt + 4, 1);
    EXPECT_EQ(timeScales(r, wreckedAt + 4), std::vector<double>{});
    EXPECT_FALSE(activeSelf(r, "PauseCanvas/PausePanel"));
    EXPECT_TRUE(activeSelf(r, "ReviveCanvas/RevivePanel"));
}

}  // namespace
}  // namespace velmar
