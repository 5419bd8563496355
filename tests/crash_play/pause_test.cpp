// The pause, played in the real program on a crash level: Esc, the pad's Start and the
// on-screen button hold the world still behind the pause panel, and resuming carries
// on exactly where the level stood; the panel's Restart and Menu leave for their scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "crash_play/crash_run.h"

namespace velmar::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 2;          // a straight run at a wall: the car is at speed
constexpr double kPauseAt = 7.0;   // loop seconds, well into the drive
constexpr double kResumeAt = 9.5;  // 2.5 s later
constexpr double kHeld = kResumeAt - kPauseAt;

const char* const kPauseButton = "DriveCanvas/PauseButton";
const char* const kPanel = "Overlay/PausePanel/Box/";

Script drive() {
    return {keyLine(4.6, "Up", true)};
}

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = freshTestFolder("velmar-pause"); }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult play(const std::string& name, const Script& script, double seconds) {
        RunResult r = playCrashLevel(dir_ / name, kLevel, script, seconds);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.problems(), std::vector<std::string>{});
        return r;
    }
    Pose pose(const RunResult& r) {
        auto p = carPose(r);
        EXPECT_TRUE(p) << "no active car";
        return p.value_or(Pose{});
    }

    fs::path dir_;
};

TEST_F(PauseTest, EveryWayToPauseHoldsTheWorldAndResumeCarriesOnWhereItStood) {
    struct Case {
        const char* name;
        Script pause;  // lines that pause at kPauseAt and resume at kResumeAt
    };
    const Case cases[] = {
        {"Esc",
         {keyLine(kPauseAt - 0.1, "Escape", true), keyLine(kPauseAt, "Escape", false),
          keyLine(kResumeAt - 0.1, "Escape", true), keyLine(kResumeAt, "Escape", false)}},
        {"the pad's Start",
         {padLine(kPauseAt - 0.1, "Start", true), padLine(kPauseAt, "Start", false),
          padLine(kResumeAt - 0.1, "Start", true), padLine(kResumeAt, "Start", false)}},
        {"the on-screen buttons",
         {{{"t", kPauseAt - 1.0 / 60}, {"click", kPauseButton}},
          {{"t", kResumeAt - 1.0 / 60}, {"click", std::string(kPanel) + "ResumeButton"}}}},
    };
    const Pose unpaused = pose(play("unpaused", drive(), 11.5 - kHeld));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Script script = merged(drive(), c.pause);
        RunResult r = play("held", script, kPauseAt + 0.5);
        auto pausedAt = timeScaleAt(r, 0);
        ASSERT_TRUE(pausedAt) << "never paused";
        EXPECT_NEAR(*pausedAt, kPauseAt, 0.05);
        const Pose early = pose(r);
        const Pose late = pose(play("still held", script, kResumeAt - 0.2));
        EXPECT_EQ(late.distanceTo(early), 0) << "the car moved while paused";

        RunResult resumed = play("resumed", script, 11.5);
        auto back = timeScaleAt(resumed, 1);
        ASSERT_TRUE(back) << "never resumed";
        EXPECT_NEAR(*back, kResumeAt, 0.05);
        // As far on as the same drive without the pause, 2.5 s earlier.
        EXPECT_LT(pose(resumed).distanceTo(unpaused), 1e-3);
        EXPECT_GT(pose(resumed).z, late.z + 5) << "it drives on";
    }
}

// Level 0's objective panel holds the level (time scale 0) and answers the pad's Start
// too: with the driving controls shown behind it, Start still dismisses the panel and
// does not pause.
TEST_F(PauseTest, TheObjectivePanelKeepsThePadsStartWhileItHoldsTheLevel) {
    const double press = 5.5;  // after the intro's hand-over
    RunResult r = playCrashLevel(
        dir_ / "objective", 0,
        {padLine(press, "Start", true), padLine(press + 0.1, "Start", false)}, press + 1);
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::pair<double, double>> changes;  // loop time, scale
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "timescale" && l.value("t", 0.0) < press + 0.9) {
            changes.emplace_back(l.value("t", 0.0), l.value("value", -1.0));
        }
    }
    ASSERT_EQ(changes.size(), 2u) << "held by the panel, then let go; no pause";
    EXPECT_EQ(changes[0].second, 0);
    EXPECT_EQ(changes[1].second, 1);
    EXPECT_NEAR(changes[1].first, press + 0.1, 0.05);
}

TEST_F(PauseTest, RestartAndMenuLeaveThePausedLevel) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case& c : {Case{"RestartButton", "Gameplay"}, Case{"MenuButton", "Menu"}}) {
        SCOPED_TRACE(c.button);
        Script script =
            merged(drive(), {{{"t", kPauseAt}, {"click", kPauseButton}},
                             {{"t", kPauseAt + 1}, {"click", std::string(kPanel) + c.button}}});
        RunResult r = play(c.button, script, kPauseAt + 2);
        EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"Gameplay", c.scene}));
        const nlohmann::json* state = r.exitState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ((*state)["hitCount"], 0) << "an abandoned attempt is no attempt";
        if (std::string(c.scene) == "Gameplay") {
            EXPECT_LT(pose(r).z, 10) << "the level starts over from its start point";
        }
    }
}

}  // namespace
}  // namespace velmar::test
