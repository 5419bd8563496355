// Recorded sessions replay exactly: a crash level played in a window with real key
// presses and mouse clicks (xdotool on a virtual display of the test's own), recorded
// with --record, replays headless through the same scenes at the same loop times to the
// same final state and scene tree. A headless run's recording does the same, and a
// recording is refused where it could not replay what it recorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "crash_play/crash_run.h"
#include "crash_play/private_display.h"
#include "platform/store/settings_store.h"
#include "support/program_runner.h"

namespace velmar::test {
namespace {

namespace fs = std::filesystem;

// What a replay must give back: each scene load with its loop time, the state at exit
// and the tree of objects with their poses.
struct Outcome {
    std::vector<std::pair<std::string, double>> scenes;
    nlohmann::json state;
    nlohmann::json tree;
};

Outcome outcomeOf(const RunResult& r) {
    Outcome o;
    for (const auto& l : r.lines) {
        if (l.is_object() && l.value("ev", "") == "scene")
            o.scenes.emplace_back(l.value("name", ""), l.value("t", -1.0));
    }
    if (const nlohmann::json* state = r.exitState()) o.state = *state;
    if (const nlohmann::json* tree = r.tree()) o.tree = *tree;
    return o;
}

void expectSameOutcome(const RunResult& original, const RunResult& replay) {
    Outcome a = outcomeOf(original), b = outcomeOf(replay);
    ASSERT_FALSE(a.scenes.empty()) << original.out;
    EXPECT_EQ(a.scenes, b.scenes);
    ASSERT_FALSE(a.state.is_null());
    EXPECT_EQ(a.state, b.state);
    ASSERT_FALSE(a.tree.is_null());
    // Compared whole: every object, its flags and its world pose.
    EXPECT_TRUE(a.tree == b.tree) << "the replay's scene tree differs from the session's";
}

const std::vector<std::string> kLevel2 = {"--scene", "Gameplay", "--set", "selectedMode=0",
                                          "--set",   "selectedLevel=2"};

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = freshTestFolder("velmar-replay"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ReplayTest, AHeadlessRecordingReplaysTheSameRun) {
    std::vector<std::string> args = kLevel2;
    args.insert(args.end(), {"--input", (kCrashInputs / "level2_win.input").string(), "--seconds",
                             "25", "--trace", "--dump-tree", "--store", "TotalEarning=750",
                             "--record", (dir_ / "session.rec").string()});
    RunResult original = runProgram(args, dir_ / "original");
    ASSERT_EQ(original.exit, 0) << original.err;
    ASSERT_TRUE((*original.exitState())["isWinner"].get<bool>());

    // The replay brings its options and saved values; the data directory it is given
    // starts empty and gets the recording's store, not the player's.
    RunResult replay = runProgram({"--input", (dir_ / "session.rec").string(), "--trace",
                                   "--dump-tree"},
                                  dir_ / "replay");
    ASSERT_EQ(replay.exit, 0) << replay.err;
    expectSameOutcome(original, replay);
    EXPECT_EQ(SettingsStore(dir_ / "replay" / "data").getInt("TotalEarning"), 750)
        << "the recorded saved values were not where the replay began";
}

TEST_F(ReplayTest, ARecordingIsRefusedWhereItCouldNotReplayWhatItRecorded) {
    RunResult made = runProgram({"--scene", "Sample", "--frames", "30", "--record",
                                 (dir_ / "short.rec").string()},
                                dir_ / "made");
    ASSERT_EQ(made.exit, 0) << made.err;
    const std::string rec = (dir_ / "short.rec").string();
    fs::create_directories(dir_ / "played" / "data");
    std::ofstream(dir_ / "played" / "data" / "settings.store") << "velmar-store 1\n";
    struct Case {
        std::vector<std::string> args;  // after --input REC
        std::string error;              // the start of stderr
    };
    const std::string is = "velmar: --input " + rec + " is a recording";
    const Case cases[] = {
        {{"--seed", "3"}, is + ": it brings its own --seed; drop it"},
        {{"--set", "hitCount=1"}, is + ": it brings its own --set; drop it"},
        {{"--record", (dir_ / "again.rec").string()},
         is + ": a replay is not recorded again; drop --record"},
        {{"--data-dir", (dir_ / "played" / "data").string()},
         is + ", which replays from its own saved values: the data directory " +
             (dir_ / "played" / "data").string() + " holds a game already"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {VELMAR_PROGRAM, "--headless", "--input", rec};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runProcess(args, dir_ / "refused");
        EXPECT_EQ(r.exit, 2) << c.args[0];
        EXPECT_EQ(r.err.substr(0, c.error.size()), c.error) << r.err;
    }
    // Not headless: a recording replays on the recorded clock, not a window's.
    RunResult windowed = runProcess({VELMAR_PROGRAM, "--input", rec}, dir_ / "windowed");
    EXPECT_EQ(windowed.exit, 2);
    EXPECT_EQ(windowed.err, is + ": it replays headless; add --headless\n");
    // A recording that cannot be written is found out before the run.
    RunResult unwritable = runProgram({"--scene", "Sample", "--frames", "1", "--record",
                                       dir_.string()},
                                      dir_ / "unwritable");
    EXPECT_EQ(unwritable.exit, 1);
    EXPECT_NE(unwritable.err.find("velmar: --record: cannot write " + dir_.string()),
              std::string::npos)
        << unwritable.err;
}

// Runs xdotool on the display; false when it failed.
bool xdotool(const std::string& display, std::vector<std::string> args) {
    std::optional<std::string> tool = onPath("xdotool");
    if (!tool) return false;
    args.insert(args.begin(), *tool);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::alarm(20);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ReplayTest, AWindowSessionPlayedWithRealKeysReplaysHeadlessToTheSameEnd) {
    PrivateDisplay display;
    if (display.name().empty() || !onPath("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool to play the window with real keys";
    }
    const fs::path rec = dir_ / "window.rec";
    fs::create_directories(dir_ / "window" / "data");
    std::vector<std::string> args = {VELMAR_PROGRAM};
    args.insert(args.end(), kLevel2.begin(), kLevel2.end());
    args.insert(args.end(), {"--data-dir", (dir_ / "window" / "data").string(), "--record",
                             rec.string(), "--seconds", "9", "--trace", "--dump-tree",
                             "--window-size", "320x180", "--quality", "0"});
    // The player: the window is found, given the keyboard, and driven once the intro
    // has handed over the controls (4.5 s of game time, which a busy machine's first
    // frames can hold back a little: the gas comes 0.7 s later): full throttle, a swerve,
    // a click on the screen, then off the gas.
    std::thread player([&display] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool(display.name(), {"search", "--sync", "--name", "Velmar", "windowfocus", "--sync"});
        auto at = std::chrono::steady_clock::now();
        auto wait = [&at](int ms) {
            at += std::chrono::milliseconds(ms);
            std::this_thread::sleep_until(at);
        };
        wait(5200);
        xdotool(display.name(), {"keydown", "Up"});
        wait(300);
        xdotool(display.name(), {"keydown", "Left"});
        wait(400);
        xdotool(display.name(), {"keyup", "Left"});
        wait(300);
        xdotool(display.name(), {"search", "--name", "Velmar", "mousemove", "--window", "%1", "300",
                                 "150", "click", "1"});
        wait(1300);
        xdotool(display.name(), {"keyup", "Up"});
    });
    RunResult session = runProcess(args, dir_ / "window", [&display] {
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::alarm(60);
    });
    player.join();
    ASSERT_EQ(session.exit, 0) << session.err;

    // The keys reached the game: the recording holds them, and the car left its start.
    const std::string recorded = slurpFile(rec);
    EXPECT_NE(recorded.find(R"("source":"window")"), std::string::npos);
    EXPECT_NE(recorded.find(R"("key":"Up","down":true)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(R"("key":"Left","down":false)"), std::string::npos);
    EXPECT_NE(recorded.find(R"("mouse":"down")"), std::string::npos);
    EXPECT_NE(recorded.find(R"("pointer":"down")"), std::string::npos);
    RunResult parked = runProgram({"--scene", "Gameplay", "--set", "selectedMode=0", "--set",
                                   "selectedLevel=2", "--seconds", "9", "--dump-tree"},
                                  dir_ / "parked");
    ASSERT_EQ(parked.exit, 0) << parked.err;
    std::optional<Pose> driven = carPose(session), still = carPose(parked);
    ASSERT_TRUE(driven && still);
    EXPECT_GT(driven->distanceTo(*still), 5) << "the keys did not drive the car";

    RunResult replay = runProgram({"--input", rec.string(), "--trace", "--dump-tree"},
                                  dir_ / "replay");
    ASSERT_EQ(replay.exit, 0) << replay.err;
    expectSameOutcome(session, replay);
}

}  // namespace
}  // namespace velmar::test
