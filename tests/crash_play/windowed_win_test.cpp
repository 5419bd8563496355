// Every crash level's winning route wins in a window too: the same route file that wins
// headless on the virtual 1/60 s clock, played on the real clock at whatever frame rate
// the window gets. Input reaches the physics steps by the time it belongs to, so frame
// timing cannot change the drive, as long as no frame is longer than the game's clamp:
// a run in which the machine stalled a frame is played again. Each run lasts only until the slow motion after the
// finish is over (when the result is set), in a small window at the lowest quality, on
// a display of its own (see private_display.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crash_play/crash_run.h"
#include "crash_play/private_display.h"
#include "window/program_launch.h"

namespace velmar::test {
namespace {

namespace fs = std::filesystem;

constexpr double kAttemptSeconds = 25;  // headless: room for any route and its ending
constexpr double kMargin = 0.5;         // real seconds in the window past the result

constexpr int kTries = 3;               // window runs a stalled machine may take

bool hasFrameLine(const RunResult& r) {
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "frame") return true;
    }
    return false;
}

// Whether a frame took longer than the game lets one be before `until` (real seconds):
// the window then lost game time that its real clock kept, so the route's keys reached
// the game later than on the virtual clock and the drive is not the same one.
bool stalledBefore(const RunResult& r, double until) {
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "stall" && l.value("t", 0.0) <= until) return true;
    }
    return false;
}

class WindowedWinTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { dir_ = freshTestFolder("velmar-windowed-win"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(WindowedWinTest, TheWinningRouteWinsInAWindowAsHeadless) {
    PrivateDisplay display;
    if (display.name().empty() && !haveDisplay()) {
        GTEST_SKIP() << "no display to open the window on";
    }
    const fs::path route = kCrashInputs / ("level" + std::to_string(GetParam()) + "_win.input");
    ASSERT_TRUE(fs::exists(route)) << route;
    const std::vector<std::string> level = {
        "--scene",        "Gameplay",     "--set",
        "selectedMode=0", "--set",        "selectedLevel=" + std::to_string(GetParam()),
        "--input",        route.string(), "--trace"};

    std::vector<std::string> headless = level;
    headless.insert(headless.end(), {"--seconds", std::to_string(kAttemptSeconds)});
    RunResult virtualClock = runProgram(headless, dir_ / "headless");
    ASSERT_EQ(virtualClock.exit, 0) << virtualClock.err;
    ASSERT_TRUE((*virtualClock.exitState())["isWinner"].get<bool>()) << "the route lost headless";
    std::optional<double> finish = timeScaleAt(virtualClock, 0.1);
    ASSERT_TRUE(finish);
    const double resultAt = *finish + 2;  // the slow motion's 2 s of real time

    Launch window;
    if (!display.name().empty()) {
        window.env = {{"DISPLAY", display.name()}, {"SDL_VIDEODRIVER", "x11"}};
        window.unset = {"WAYLAND_DISPLAY"};
    }
    window.args = level;
    window.args.insert(window.args.end(), {"--data-dir", (dir_ / "window" / "data").string(),
                                           "--seconds", std::to_string(resultAt + kMargin),
                                           "--window-size", "320x180", "--quality", "0"});
    RunResult realClock;
    for (int attempt = 1;; ++attempt) {
        fs::remove_all(dir_ / "window");
        fs::create_directories(dir_ / "window" / "data");
        realClock = launchProgram(window, dir_ / "window");
        ASSERT_EQ(realClock.exit, 0) << realClock.err;
        if (!stalledBefore(realClock, resultAt)) break;
        if (attempt == kTries) {
            GTEST_SKIP() << "every window run stalled (a frame over the game's 1/3 s) before "
                            "the result, so none drove the headless route";
        }
    }
    EXPECT_TRUE(hasFrameLine(realClock)) << "not drawn in a window";
    const nlohmann::json* state = realClock.exitState();
    ASSERT_NE(state, nullptr) << realClock.out;
    EXPECT_EQ((*state)["hitCount"], 1) << "the attempt did not end in the window";
    EXPECT_TRUE((*state)["isWinner"].get<bool>()) << "the route lost in the window";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WindowedWinTest, ::testing::ValuesIn(crashLevelsOnDisk()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace velmar::test
