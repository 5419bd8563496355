// The driving controls belong to the player only between the intro's hand-over and the
// end of the attempt. On every crash level, in the real program: every driving key and
// gamepad button pressed, held and tapped through the intro, and again once the attempt
// has ended, leaves the car where it rolls on its own (CarControllerTest shows the
// brakes holding a car whose controls are hidden).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crash_play/crash_run.h"

namespace velmar::test {
namespace {

namespace fs = std::filesystem;

constexpr double kHandOver = 4.5;         // the intro's length, loop seconds
constexpr double kClosingWait = 9;        // slow motion and the closing wait after a loss
constexpr double kRolledOnItsOwn = 0.05;  // m: runs of the same physics agree to this

const char* const kDrivingKeys[] = {"Up", "Down", "Left",  "Right",      "W",           "A",
                                    "S",  "D",    "Space", "Left Shift", "Right Shift", "N"};
// Every pad button but those that stand for the screens (Start pauses, Back leaves).
const char* const kPadButtons[] = {
    "A",         "B",          "X",      "Y",        "LeftShoulder", "RightShoulder",
    "LeftStick", "RightStick", "DPadUp", "DPadDown", "DPadLeft",     "DPadRight"};

// Everything held from `from`, then let go and pressed again every 0.3 s (so a control
// bound to a key sees new presses) until `to`, when all of it is let go.
Script everyControl(double from, double to) {
    Script s;
    auto all = [&](double t, bool down) {
        for (const char* k : kDrivingKeys) s.push_back(keyLine(t, k, down));
        for (const char* b : kPadButtons) s.push_back(padLine(t, b, down));
        s.push_back(axisLine(t, "RightTrigger", down ? 1.0f : 0.0f));
        s.push_back(axisLine(t, "LeftTrigger", down ? 0.5f : 0.0f));
        s.push_back(axisLine(t, "LeftX", down ? 1.0f : 0.0f));
    };
    for (double t = from; t < to; t += 0.3) {
        all(t, true);
        all(t + 0.2, false);
    }
    all(to, false);
    return s;
}

class HandOverTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { dir_ = freshTestFolder("velmar-handover"); }
    void TearDown() override { fs::remove_all(dir_); }

    Pose poseAfter(const std::string& name, const Script& script, double seconds) {
        RunResult r = playCrashLevel(dir_ / name, GetParam(), script, seconds);
        EXPECT_EQ(r.exit, 0) << r.err;
        auto pose = carPose(r);
        EXPECT_TRUE(pose) << name << ": no active car in the tree";
        return pose.value_or(Pose{});
    }

    fs::path dir_;
};

TEST_P(HandOverTest, NothingHeldDuringTheIntroMovesTheCar) {
    // The level's own opening (level 0 dismisses its objective panel) and nothing else.
    const Script opening = linesBefore(
        readRoute(kCrashInputs / ("level" + std::to_string(GetParam()) + "_crash.input")), 1.0);
    const double look = kHandOver - 0.05;
    Pose still = poseAfter("still", opening, look);
    Pose mashed = poseAfter("mashed", merged(opening, everyControl(1.0, look - 0.1)), look);
    EXPECT_LT(mashed.distanceTo(still), kRolledOnItsOwn)
        << "the car moved " << mashed.distanceTo(still) << " m during the intro";
}

TEST_P(HandOverTest, NothingHeldAfterTheEndMovesTheWreck) {
    const Script crash =
        readRoute(kCrashInputs / ("level" + std::to_string(GetParam()) + "_crash.input"));
    RunResult first = playCrashLevel(dir_ / "first", GetParam(), crash, 25);
    ASSERT_EQ(first.exit, 0) << first.err;
    std::optional<double> end = timeScaleAt(first, 0.1);
    ASSERT_TRUE(end) << "the crash route never ended the attempt";

    // Until the change-car panel shows (its buttons answer keys of their own).
    const double look = *end + kClosingWait - 0.3;
    Pose wreck = poseAfter("wreck", crash, look);
    Pose mashed = poseAfter("mashed", merged(crash, everyControl(*end + 0.1, look - 0.1)), look);
    EXPECT_LT(mashed.distanceTo(wreck), kRolledOnItsOwn)
        << "the wreck was driven " << mashed.distanceTo(wreck) << " m after the end";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HandOverTest, ::testing::ValuesIn(crashLevelsOnDisk()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace velmar::test
