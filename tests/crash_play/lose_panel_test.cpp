// The panel after a lost crash attempt, in the real program: Retry plays the same level
// again with the same car (eased, as any attempt that follows a loss), Next car with the
// next one, Menu leaves; each answers its keys and pad buttons as well as a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crash_play/crash_run.h"

namespace velmar::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 2;
constexpr int kCar = 2;              // not the first, so a reset to car 0 shows
constexpr double kPanelAfter = 9.2;  // slow motion and the closing wait, and a little

class LosePanelTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = freshTestFolder("velmar-lose-panel"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LosePanelTest, RetryReplaysTheLevelWithTheSameCarNextCarWithTheNext) {
    const Script crash =
        readRoute(kCrashInputs / ("level" + std::to_string(kLevel) + "_crash.input"));
    const std::vector<std::string> car = {"--set", "selectedCar=" + std::to_string(kCar)};
    RunResult first = playCrashLevel(dir_ / "first", kLevel, crash, 25, car);
    ASSERT_EQ(first.exit, 0) << first.err;
    std::optional<double> end = timeScaleAt(first, 0.1);
    ASSERT_TRUE(end) << "the crash route never ended the attempt";
    const double panel = *end + kPanelAfter;
    const std::vector<std::string> cars = carPaths(first);
    ASSERT_EQ(carPose(first).value_or(Pose{}).path, cars.at(kCar));
    const std::string buttons = "Overlay/ChangeCarPanel/";

    struct Case {
        const char* name;
        Script choice;  // at the panel
        const char* scene;
        int car;  // the car chosen afterwards
    };
    const Case cases[] = {
        {"Retry", {{{"t", panel}, {"click", buttons + "RetryButton"}}}, "Gameplay", kCar},
        {"Retry by Enter",
         {keyLine(panel, "Return", true), keyLine(panel + 0.1, "Return", false)},
         "Gameplay",
         kCar},
        {"Retry by the pad's A",
         {padLine(panel, "A", true), padLine(panel + 0.1, "A", false)},
         "Gameplay",
         kCar},
        {"Next car",
         {{{"t", panel}, {"click", buttons + "ChangeCarButton"}}},
         "Gameplay",
         kCar + 1},
        {"Menu by Esc",
         {keyLine(panel, "Escape", true), keyLine(panel + 0.1, "Escape", false)},
         "Menu",
         kCar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The crash route holds Up to the end; let go before the panel so the keys that
        // choose are the only ones down.
        Script script = merged(crash, {keyLine(*end + 1, "Up", false)});
        script = merged(script, c.choice);
        RunResult r = playCrashLevel(dir_ / "choice", kLevel, script, panel + 1.5, car);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"Gameplay", c.scene}));
        const nlohmann::json* state = r.exitState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ((*state)["selectedCar"], c.car);
        EXPECT_EQ((*state)["selectedLevel"], kLevel);
        if (std::string(c.scene) != "Gameplay") continue;
        EXPECT_EQ((*state)["hitCount"], 1) << "the level comes back eased by the loss";
        auto pose = carPose(r);
        ASSERT_TRUE(pose);
        ASSERT_LT(c.car, static_cast<int>(cars.size()));
        EXPECT_EQ(pose->path, cars[static_cast<std::size_t>(c.car)]) << "the car driven now";
        EXPECT_LT(pose->z, 10) << "on the level's start point";
    }
}

}  // namespace
}  // namespace velmar::test
