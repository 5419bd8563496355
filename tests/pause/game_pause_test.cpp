// The pause every driving scene shares: what it does to game time, the panel and the
// pause button, the window losing focus, and leaving the scene. The scenes' own tests
// check only that their pause is wired to it.
#include "pause/game_pause.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace VelmarGame {
namespace {

class GamePauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel = world.createObject("PausePanel");
        panel->setActive(false);
        button = world.createObject("PauseButton")->addComponent<velmar::Button>();
        pause.panel = panel;
        pause.button = button;
    }
    // One frame of input in which the window loses the keyboard (`lost`) or has it.
    void frame(bool lost) {
        input.setFocused(!lost);
        input.beginFrame();
        pause.update(time, input, allowed);
        input.endFrame();
    }

    velmar::World world;
    velmar::Time time;
    velmar::Input input;
    velmar::GameObject* panel = nullptr;
    velmar::Button* button = nullptr;
    GamePause pause;
    bool allowed = true;  // what the scene says
};

// Resuming gives back the scale the pause found, not a fixed 1; pausing again while
// paused does not overwrite it with the 0 it set itself.
TEST_F(GamePauseTest, HoldsGameTimeBehindThePanelAndResumeGivesBackTheScaleItFound) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        time.setScale(scale);
        pause.pause(time, true);
        EXPECT_TRUE(pause.paused());
        EXPECT_EQ(time.timeScale(), 0);
        EXPECT_TRUE(panel->activeSelf());
        pause.pause(time, true);
        pause.resume(time);
        EXPECT_FALSE(pause.paused());
        EXPECT_FLOAT_EQ(time.timeScale(), scale);
        EXPECT_FALSE(panel->activeSelf());
        pause.resume(time);  // a second resume has nothing to give back
        EXPECT_FLOAT_EQ(time.timeScale(), scale);
    }
}

TEST_F(GamePauseTest, NoPauseWhileTheSceneForbidsItOrSomethingElseHoldsGameTime) {
    struct Case {
        const char* name;
        bool sceneAllows;
        float scale;  // set before the attempt, and what it must stay at
    };
    const Case cases[] = {
        {"the scene forbids it", false, 1},
        {"an objective panel holds game time", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        time.setScale(c.scale);
        allowed = c.sceneAllows;
        EXPECT_FALSE(pause.canPause(time, c.sceneAllows));
        pause.pause(time, c.sceneAllows);
        frame(true);
        EXPECT_FALSE(pause.paused());
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(button->interactable()) << "greyed out, and deaf to its keys";
        pause.resume(time);
        EXPECT_FLOAT_EQ(time.timeScale(), c.scale) << "a resume without a pause";
    }
}

// The button says whether a pause may begin: not while paused, and again after the
// resume. Losing the window pauses; having it back leaves the resume to the player.
TEST_F(GamePauseTest, FocusLossPausesAndTheButtonFollowsWhetherAPauseMayBegin) {
    frame(false);
    EXPECT_TRUE(button->interactable());
    EXPECT_FALSE(pause.paused());

    frame(true);
    EXPECT_TRUE(pause.paused());
    EXPECT_EQ(time.timeScale(), 0);
    EXPECT_FALSE(button->interactable());
    frame(false);
    EXPECT_TRUE(pause.paused());

    pause.resume(time);
    frame(false);
    EXPECT_EQ(time.timeScale(), 1);
    EXPECT_TRUE(button->interactable());
}

TEST_F(GamePauseTest, LeavingTheSceneNeverLeavesTheGamePaused) {
    time.setScale(0.5f);
    pause.pause(time, true);
    pause.release(time);
    EXPECT_FALSE(pause.paused());
    EXPECT_FLOAT_EQ(time.timeScale(), 0.5f);

    // Not paused, it leaves alone a scale someone else set.
    time.setScale(0);
    pause.release(time);
    EXPECT_EQ(time.timeScale(), 0);
}

TEST(GamePauseWithoutWidgets, ASceneWithoutPanelOrButtonStillPauses) {
    velmar::Time time;
    GamePause pause;
    pause.pause(time, true);
    EXPECT_EQ(time.timeScale(), 0);
    pause.resume(time);
    EXPECT_EQ(time.timeScale(), 1);
}

}  // namespace
}  // namespace VelmarGame
