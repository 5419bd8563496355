#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "ui/ui_test_scene.h"

namespace velmar {
namespace {

using test::recorderCall;
using Log = std::vector<std::string>;

// The event system is built on the fixture's Input, so the member order matters: in has to be
// declared before es. The process-wide input and event system are reset before and after each
// test, so a selection or press left there cannot reach the next one.
class EventSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInput();
        resetEventSystem();
        scene.recordAll(*scene.buttonA, "A");
        scene.recordAll(*scene.buttonB, "B");
    }
    void TearDown() override {
        resetEventSystem();
        resetInput();
    }
    const Log& log() const { return scene.recorder->log; }

    test::UiScene scene;
    Input in;
    EventSystem es{in};
};

// For each event the entry of the button's action list comes before the plain entry, and the
// release pair comes before the click pair.
TEST_F(EventSystemTest, PressSelectsAndFiresPressThenReleaseAndClick) {
    es.pointerDown(scene.a);
    EXPECT_EQ(es.currentSelected().get(), scene.a);
    EXPECT_EQ(es.pressedButton().get(), scene.buttonA);
    EXPECT_EQ(log(), (Log{"A press list", "A press"}));

    es.pointerUp(scene.a);
    EXPECT_EQ(log(), (Log{"A press list", "A press", "A release list", "A release", "A click list",
                          "A click"}));
    EXPECT_FALSE(es.pressedButton());
    EXPECT_EQ(es.currentSelected().get(), scene.a) << "the selection outlives the press";
}

// The label lies under button B, so the hit has to be passed up to the button, which also becomes
// the selection in place of the label.
TEST_F(EventSystemTest, HitOnAChildOfAButtonPressesTheButton) {
    es.pointerDown(scene.label);
    es.pointerUp(scene.label);
    EXPECT_EQ(es.currentSelected().get(), scene.b);
    EXPECT_EQ(log(), (Log{"B press list", "B press", "B release list", "B release", "B click list",
                          "B click"}));
}

// The release goes to the button that was pressed, not to the object under the pointer: with the
// up on B, A still gets its release and B logs nothing.
TEST_F(EventSystemTest, ReleaseAwayFromThePressedButtonReleasesWithoutClick) {
    struct Case {
        const char* name;
        std::function<GameObject*(test::UiScene&)> upOn;
    };
    const Case cases[] = {
        {"nothing", [](test::UiScene&) -> GameObject* { return nullptr; }},
        {"plain object", [](test::UiScene& s) { return s.background; }},
        {"another button", [](test::UiScene& s) { return s.b; }},
    };
    // One event system serves all the cases, so each must end with no press held, or the next down
    // would add a release to the log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.recorder->log.clear();
        es.pointerDown(scene.a);
        es.pointerUp(c.upOn(scene));
        EXPECT_EQ(log(), (Log{"A press list", "A press", "A release list", "A release"}));
    }
}

TEST_F(EventSystemTest, UnusableButtonDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(test::UiScene&)> disable;
    };
    const Case cases[] = {
        {"not interactable", [](test::UiScene& s) { s.buttonA->setInteractable(false); }},
        {"object inactive", [](test::UiScene& s) { s.a->setActive(false); }},
        {"parent inactive", [](test::UiScene& s) { s.panel->setActive(false); }},
        {"component disabled", [](test::UiScene& s) { s.buttonA->setEnabled(false); }},
        // Hidden with its panel: no key, pad or script reaches what the pointer cannot.
        {"canvas disabled",
         [](test::UiScene& s) { s.canvas->addComponent<Canvas>()->setEnabled(false); }},
        {"outer canvas disabled, inner one enabled",
         [](test::UiScene& s) {
             s.canvas->addComponent<Canvas>()->setEnabled(false);
             s.panel->addComponent<Canvas>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiScene s;
        Input input;
        EventSystem events(input);
        s.recordAll(*s.buttonA, "A");
        events.setSelected(s.b);  // the selection that must survive
        c.disable(s);

        events.pointerDown(s.a);
        EXPECT_EQ(events.currentSelected().get(), s.b);
        EXPECT_FALSE(events.pressedButton());
        events.pointerUp(s.a);
        events.click(s.a);
        EXPECT_TRUE(s.recorder->log.empty()) << s.recorder->log.front();
        EXPECT_EQ(events.currentSelected().get(), s.b);
    }
}

TEST_F(EventSystemTest, SelectionIsTheLastPressedButtonAndAPressOnNothingClearsIt) {
    es.click(scene.a);
    EXPECT_EQ(es.currentSelected().get(), scene.a);
    es.click(scene.b);
    EXPECT_EQ(es.currentSelected().get(), scene.b);
    es.pointerDown(scene.background);
    EXPECT_FALSE(es.currentSelected()) << "a press on a plain object clears the selection";
    es.pointerUp(scene.background);

    es.click(scene.a);
    es.pointerDown(nullptr);
    EXPECT_FALSE(es.currentSelected()) << "a press on nothing clears the selection";
}

TEST_F(EventSystemTest, ClickHandlerSeesTheClickedButtonAsSelection) {
    // The handler reads the process-wide system, as game code does.
    scene.buttonB->onClick.actions.push_back(recorderCall(*scene.recorder, "RecordSelection"));
    // Selects A first, so that a handler running before the selection moved to B would record "A"
    // instead of "B". The log is then cleared to leave only the second click.
    eventSystem().click(scene.a);
    scene.recorder->log.clear();
    eventSystem().click(scene.b);
    EXPECT_EQ(log(), (Log{"B press list", "B press", "B release list", "B release", "B click list",
                          "B", "B click"}));
}

TEST_F(EventSystemTest, ReleaseStillFiresWhenTheButtonBecameUnusableWhilePressed) {
    // A held control (a boost pedal) must always let go; only the click is withheld.
    es.pointerDown(scene.a);
    scene.buttonA->setInteractable(false);
    es.pointerUp(scene.a);
    EXPECT_EQ(log(), (Log{"A press list", "A press", "A release list", "A release"}));
}

// A lost up must not leave two buttons held. The release of A is fired before the press of B, so
// handlers see one press end before the next begins.
TEST_F(EventSystemTest, SecondDownWithoutUpReleasesTheFirstPress) {
    es.pointerDown(scene.a);
    es.pointerDown(scene.b);
    EXPECT_EQ(log(), (Log{"A press list", "A press", "A release list", "A release", "B press list",
                          "B press"}));
    EXPECT_EQ(es.pressedButton().get(), scene.buttonB);
}

TEST_F(EventSystemTest, ButtonDestroyedWhilePressedIsForgotten) {
    es.pointerDown(scene.a);
    // Destroys the object at once rather than at the end of a frame, so both handles must read as
    // empty on the next line and the later up finds nothing to release.
    scene.world.destroyImmediate(scene.a);
    EXPECT_FALSE(es.pressedButton());
    EXPECT_FALSE(es.currentSelected());
    es.pointerUp(nullptr);
    EXPECT_EQ(log(), (Log{"A press list", "A press"}));
}

TEST_F(EventSystemTest, BindingThatDestroysItsButtonStopsTheRest) {
    scene.recorder->doomed = scene.a;
    // Inserted at the front, so the button is already gone when the recording action behind it
    // runs. That action still logs "A press list", but "A press" is missing because it would come
    // from the destroyed button.
    scene.buttonA->onPress.actions.insert(scene.buttonA->onPress.actions.begin(),
                                          recorderCall(*scene.recorder, "DestroyDoomed"));
    es.pointerDown(scene.a);
    // The rest of the list still calls its live targets; the gone button raises nothing.
    EXPECT_EQ(log(), (Log{"A press list"}));
    EXPECT_FALSE(es.pressedButton());
    EXPECT_FALSE(es.currentSelected());
    es.pointerUp(nullptr);
    EXPECT_EQ(log(), (Log{"A press list"}));
}

// Headless presses set the pointer flags of the frame they happen in, so code that
// watches the pointer (drag steering, say) sees them.
class PointerWatcher : public Behaviour {
  public:
    // Has to be set before the first frame runs, since update() uses it without a check.
    Input* input = nullptr;
    std::vector<std::string> frames;

  protected:
    // Adds one entry per frame, with the flags in the fixed order down, held, up. An empty entry
    // means that no flag was set, so the position in the list tells the frame.
    void update() override {
        std::string f;
        if (input->pointerDown()) f += "down ";
        if (input->pointerHeld()) f += "held ";
        if (input->pointerUp()) f += "up ";
        frames.push_back(f);
    }
};

TEST_F(EventSystemTest, HeadlessPressAndReleaseSetTheInputFlagsOfTheirFrame) {
    // Ties the fixture's Input to the world's frames, so that flags set by a press are seen and
    // then dropped as frames pass.
    in.attach(scene.world);
    auto* watcher = scene.manager->addComponent<PointerWatcher>();
    watcher->input = &in;
    constexpr double dt = 1.0 / 60;

    scene.world.runFrame(dt);  // nothing
    es.press(scene.a);         // between frames: counts for the next one
    scene.world.runFrame(dt);
    scene.world.runFrame(dt);  // still held
    // Releases during the input phase of the fourth frame, before the watcher's update, so the
    // fourth entry is already "up " and the fifth is empty.
    scene.world.addHook(FramePhase::Input, [&](World&) {
        if (scene.world.time().frameCount() == 4) es.release(scene.a);  // inside a frame
    });
    scene.world.runFrame(dt);
    scene.world.runFrame(dt);
    // Down and up fall into the same coming frame, so the watcher sees "down up " without "held ":
    // the pointer is no longer held when it looks.
    es.click(scene.b);  // down and up in one frame
    scene.world.runFrame(dt);

    EXPECT_EQ(watcher->frames,
              (std::vector<std::string>{"", "down held ", "held ", "up ", "", "down up "}));
    EXPECT_EQ(log(), (Log{"A press list", "A press", "A release list", "A release", "A click list",
                          "A click", "B press list", "B press", "B release list", "B release",
                          "B click list", "B click"}));
}

// The reset drops the press without firing a release, so the up that follows finds no pressed
// button and the log ends with the press.
TEST_F(EventSystemTest, ResetForgetsSelectionAndPress) {
    eventSystem().pointerDown(scene.a);
    resetEventSystem();
    EXPECT_FALSE(eventSystem().currentSelected());
    EXPECT_FALSE(eventSystem().pressedButton());
    eventSystem().pointerUp(scene.a);
    EXPECT_EQ(log(), (Log{"A press list", "A press"}));
}

}  // namespace
}  // namespace velmar
