#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/core/world.h"

namespace velmar {
namespace {

// "held down up" for one key, the way tests compare frames.
std::string keyFlags(const Input& in, const char* name) {
    // Each flag adds its word and a trailing space in a fixed order, so expected strings must read
    // "held down " with the space. An empty string means no flag is set.
    std::string s;
    if (in.key(name)) s += "held ";
    if (in.keyDown(name)) s += "down ";
    if (in.keyUp(name)) s += "up ";
    return s;
}

// One frame of the loop; the test reads its state afterwards (it lasts until the next
// frame begins) and feeds the next frame's events in between, as a window does.
void nextFrame(Input& in) {
    // beginFrame applies the queue, and endFrame closes the frame so that later events queue again
    // instead of taking effect at once.
    in.beginFrame();
    in.endFrame();
}

// Uses the same word order and trailing spaces as keyFlags, so pointer and key expectations are
// written alike.
std::string pointerFlags(const Input& in) {
    std::string s;
    if (in.pointerHeld()) s += "held ";
    if (in.pointerDown()) s += "down ";
    if (in.pointerUp()) s += "up ";
    return s;
}

TEST(InputTest, KeyDownAndUpLastOneFrameHeldLastsUntilRelease) {
    Input in;
    std::vector<std::string> frames;
    in.setKey("Up", true);
    for (int frame = 0; frame < 5; ++frame) {
        // The release is queued before the fourth step, so index 3 reads "up " and index 4 reads
        // nothing.
        if (frame == 3) in.setKey("Up", false);
        nextFrame(in);
        frames.push_back(keyFlags(in, "Up"));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"held down ", "held ", "held ", "up ", ""}));
}

TEST(InputTest, KeyNamesAreCaseInsensitiveAndCanonical) {
    struct Case {
        const char* name;
        const char* canonical;  // null: refused
    };
    // Only letter case is forgiven. Spacing must match exactly, so both "LeftShift" and the form
    // with two spaces are refused, and "Shift" without a side names no key.
    const Case cases[] = {
        {"Up", "Up"},
        {"up", "Up"},
        {"LEFT SHIFT", "Left Shift"},
        {"w", "W"},
        {"space", "Space"},
        {"Keypad enter", "Keypad Enter"},
        {"Return", "Return"},
        {"escape", "Escape"},
        {"Upp", nullptr},
        {"", nullptr},
        {"LeftShift", nullptr},
        {"Left  Shift", nullptr},
        {"Shift", nullptr},
        {"A very long name that is no key", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto index = Input::keyIndex(c.name);
        ASSERT_EQ(index.has_value(), c.canonical != nullptr);
        // Refused names stop here, because the reads below would pass the null canonical name.
        if (!c.canonical) continue;
        EXPECT_EQ(Input::keyNames()[static_cast<std::size_t>(*index)], c.canonical);
        // A fresh Input for each row keeps "Up" from still being held when "up" is tried; a second
        // down on a held key would not set keyDown.
        Input in;
        EXPECT_TRUE(in.setKey(c.name, true));
        nextFrame(in);
        EXPECT_TRUE(in.key(c.canonical));
        EXPECT_TRUE(in.keyDown(c.name));
    }
}

TEST(InputTest, UnknownKeyNamesAreRefusedWithOneWarningPerName) {
    log::Capture capture;
    Input in;
    EXPECT_FALSE(in.setKey("Turbo", true));
    EXPECT_EQ(capture.count("warn: input: unknown key name \"Turbo\" ignored"), 1);
    nextFrame(in);
    // Six reads over three rounds, through both key and keyDown, must share a single warning, so
    // polling a wrong name every frame does not flood the log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(in.key("Nitro"));
        EXPECT_FALSE(in.keyDown("Nitro"));
    }
    EXPECT_EQ(capture.count("warn: input: unknown key name \"Nitro\""), 1) << capture.text();
}

TEST(InputTest, EventsBetweenFramesCountForTheNextFrame) {
    Input in;
    nextFrame(in);
    in.setKey("Space", true);
    EXPECT_EQ(keyFlags(in, "Space"), "") << "queued until the frame begins";
    // Both edges survive the queue while held shows only the final state, so a tap shorter than a
    // frame still reads "down up ".
    in.setKey("Space", false);  // tapped between two frames
    in.setKey("A", true);
    nextFrame(in);
    EXPECT_EQ(keyFlags(in, "Space"), "down up ");
    EXPECT_EQ(keyFlags(in, "A"), "held down ");
}

TEST(InputTest, EventsInsideAnOpenFrameTakeEffectAtOnce) {
    Input in;
    in.beginFrame();  // the frame is open until endFrame
    in.setKey("N", true);
    EXPECT_EQ(keyFlags(in, "N"), "held down ");
    in.pointerPress({3, 4});
    EXPECT_EQ(pointerFlags(in), "held down ");
    in.endFrame();
    // No event arrives for this frame, so the down flags clear while the key and the pointer stay
    // held.
    nextFrame(in);
    EXPECT_EQ(keyFlags(in, "N"), "held ");
    EXPECT_EQ(pointerFlags(in), "held ");
}

TEST(InputTest, RepeatedDownOfAHeldKeyIsNoNewPress) {
    Input in;
    in.setKey("Left", true);
    nextFrame(in);
    in.setKey("Left", true);  // key repeat
    nextFrame(in);
    EXPECT_EQ(keyFlags(in, "Left"), "held ");
    // An up edge needs a held key before it, just as a down edge needs a released one.
    in.setKey("Right", false);  // released without a press
    nextFrame(in);
    EXPECT_EQ(keyFlags(in, "Right"), "");
}

TEST(InputTest, PointerPressMoveRelease) {
    Input in;
    in.pointerPress({10, 20});
    nextFrame(in);
    EXPECT_EQ(pointerFlags(in), "held down ");
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 20));
    in.pointerMove({15, 25});
    nextFrame(in);
    EXPECT_EQ(pointerFlags(in), "held ");
    EXPECT_EQ(in.pointerPosition(), Vec2(15, 25));
    // A release carries its own position, which differs here from the last move to show that it
    // also updates the pointer.
    in.pointerRelease({16, 26});
    nextFrame(in);
    EXPECT_EQ(pointerFlags(in), "up ");
    EXPECT_EQ(in.pointerPosition(), Vec2(16, 26));
    nextFrame(in);
    EXPECT_EQ(pointerFlags(in), "");
}

TEST(InputTest, TouchPhasesAndMovement) {
    Input in;
    in.touchBegan({100, 200});
    nextFrame(in);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(100, 200));
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 0));

    nextFrame(in);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

    // touchMoved takes an offset, unlike pointerMove, which takes a position. From (100, 200), the
    // offsets (5, 0) and (3, -2) give (108, 198) with a delta of (8, -2).
    in.touchMoved({5, 0});
    in.touchMoved({3, -2});  // two reports in one frame add up
    nextFrame(in);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).position, Vec2(108, 198));
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(8, -2));

    nextFrame(in);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 0)) << "delta is movement since the last frame";

    in.touchEnded();
    nextFrame(in);
    ASSERT_EQ(in.touchCount(), 1) << "an ended touch is listed in the frame it ended";
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    nextFrame(in);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, TouchThatBeganAndMovedInOneFrameReportsBegan) {
    Input in;
    in.touchBegan({0, 0});
    // Began wins over Moved within one frame, but the movement is not lost: position and delta
    // both include it.
    in.touchMoved({4, 4});
    nextFrame(in);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(4, 4));
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(4, 4));
}

TEST(InputTest, FirstTouchDrivesThePointerOthersDoNot) {
    Input in;
    in.touchBegan({10, 10}, 0);
    in.touchBegan({500, 500}, 1);
    nextFrame(in);
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_EQ(pointerFlags(in), "held down ");
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 10));

    // The second finger reports first, so the pointer has to follow the finger and not the order
    // of reports: finger 0 goes from (10, 10) to (10, 15), finger 1 from (500, 500) to (550, 500).
    in.touchMoved({50, 0}, 1);
    in.touchMoved({0, 5}, 0);
    nextFrame(in);
    EXPECT_EQ(in.pointerPosition(), Vec2(10, 15));
    EXPECT_EQ(in.touch(1).position, Vec2(550, 500));

    in.touchEnded(0);
    nextFrame(in);
    EXPECT_EQ(pointerFlags(in), "up ") << "the pointer lets go with the first touch";
    nextFrame(in);
    ASSERT_EQ(in.touchCount(), 1);
    // touch() takes a place in the list, not a finger id. Once finger 0 has dropped out, finger 1
    // moves to place 0, yet it does not take over the pointer.
    EXPECT_EQ(in.touch(0).fingerId, 1);
    EXPECT_EQ(pointerFlags(in), "");
}

TEST(InputTest, CanceledTouchReleasesThePointer) {
    Input in;
    in.touchBegan({1, 2});
    nextFrame(in);
    // A cancel lets go of the pointer as an end does; the touch stays listed for this frame with
    // its own phase.
    in.touchCanceled();
    nextFrame(in);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(pointerFlags(in), "up ");
}

TEST(InputTest, TouchReportsForNoTouchAreIgnoredWithAWarning) {
    log::Capture capture;
    Input in;
    in.touchMoved({1, 1});
    in.touchEnded();
    in.touchBegan({0, 0});
    // The second began for a finger already down is refused, so the touch keeps (0, 0) and does
    // not jump to (9, 9).
    in.touchBegan({9, 9});
    nextFrame(in);
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).position, Vec2(0, 0));
    EXPECT_EQ(capture.count("touch moved for finger 0, which is not down"), 1);
    EXPECT_EQ(capture.count("touch ended for finger 0, which is not down"), 1);
    EXPECT_EQ(capture.count("touch began for finger 0, which is already down"), 1);
}

TEST(InputTest, TooManyEventsBetweenFramesKeepTheFirstAndWarnOnce) {
    log::Capture capture;
    Input in;
    // Fills the queue exactly to its limit. The last move accepted has x = kMaxQueued - 1, so
    // reading that value later shows that none of these was dropped.
    for (std::size_t i = 0; i < Input::kMaxQueued; ++i) in.pointerMove({float(i), 0});
    in.setKey("Up", true);  // dropped
    // A second dropped event, so that the count of one warning below proves the warning is not
    // repeated per event.
    in.setKey("Down", true);
    nextFrame(in);
    EXPECT_EQ(in.pointerPosition(), Vec2(float(Input::kMaxQueued - 1), 0));
    EXPECT_FALSE(in.key("Up"));
    EXPECT_EQ(capture.count("events between two frames; later ones dropped"), 1);
}

// Reads the keys in update, as the game's behaviours do.
class KeyWatcher : public Behaviour {
public:
    // Must be set before the first runFrame, since update dereferences it without a check.
    Input* input = nullptr;
    std::vector<std::string> frames;

protected:
    void update() override { frames.push_back(keyFlags(*input, "Space")); }
};

TEST(InputTest, AttachedToAWorldFrameLoop) {
    World world;
    Input in;
    // Once attached, the world's runFrame opens and closes the input frame, so this test never
    // calls nextFrame.
    in.attach(world);
    auto* watcher = world.createObject("Watcher")->addComponent<KeyWatcher>();
    watcher->input = &in;
    constexpr double dt = 1.0 / 60;

    in.setKey("Space", true);  // before the frame: counts for it
    world.runFrame(dt);
    world.runFrame(dt);
    EXPECT_FALSE(in.frameOpen()) << "closed at the end of the frame";
    in.setKey("Space", false);
    world.runFrame(dt);
    world.runFrame(dt);
    EXPECT_EQ(watcher->frames, (std::vector<std::string>{"held down ", "held ", "up ", ""}));
}

// ---- gamepad ---------------------------------------------------------------------

std::string padFlags(const Input& in, const char* name) {
    // Same format as keyFlags, which lets the pad tests expect the same strings as the key tests.
    std::string s;
    if (in.gamepadButton(name)) s += "held ";
    if (in.gamepadButtonDown(name)) s += "down ";
    if (in.gamepadButtonUp(name)) s += "up ";
    return s;
}

TEST(InputTest, GamepadButtonsFollowTheKeyFrameRules) {
    Input in;
    std::vector<std::string> frames;
    in.setGamepadButton("a", true);  // any case
    for (int frame = 0; frame < 5; ++frame) {
        if (frame == 1) in.setGamepadButton("A", true);  // no new press while held
        if (frame == 3) in.setGamepadButton("A", false);
        nextFrame(in);
        frames.push_back(padFlags(in, "A"));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"held down ", "held ", "held ", "up ", ""}));

    // Pressed and released between two frames: both flags, not held.
    in.setGamepadButton("DPadUp", true);
    in.setGamepadButton("dpadup", false);
    nextFrame(in);
    EXPECT_EQ(padFlags(in, "DPadUp"), "down up ");

    // Inside an open frame an event counts at once. Pad buttons are their own names:
    // the pad's A is not the A key.
    in.beginFrame();
    in.setGamepadButton("LeftShoulder", true);
    EXPECT_EQ(padFlags(in, "LeftShoulder"), "held down ");
    EXPECT_FALSE(in.key("A"));
    in.endFrame();

    // Each listed name must map to an index that leads back to the same name. The assert comes
    // first because the next line dereferences the optional.
    for (std::string_view name : Input::gamepadButtonNames()) {
        ASSERT_TRUE(Input::gamepadButtonIndex(name)) << name;
        EXPECT_EQ(Input::gamepadButtonNames()[*Input::gamepadButtonIndex(name)], name);
    }
}

TEST(InputTest, GamepadAxesAreClampedToTheirRangeAndQueuedLikeKeys) {
    struct Case {
        const char* axis;
        float given;
        float reads;
    };
    // Stick axes run from -1 to 1 and triggers from 0 to 1, so -3 reads -1 on RightX while -0.5
    // reads 0 on RightTrigger.
    const Case cases[] = {
        {"LeftX", -0.25f, -0.25f}, {"lefty", 0.5f, 0.5f},         {"RightX", -3, -1},
        {"RightY", 2, 1},          {"LeftTrigger", 0.75f, 0.75f}, {"RightTrigger", -0.5f, 0},
        {"RightTrigger", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        Input in;
        // A value out of range is clamped and still accepted, so the call returns true.
        EXPECT_TRUE(in.setGamepadAxis(c.axis, c.given));
        EXPECT_EQ(in.gamepadAxis(c.axis), 0) << "waits for the next frame";
        nextFrame(in);
        EXPECT_EQ(in.gamepadAxis(c.axis), c.reads);
        nextFrame(in);
        EXPECT_EQ(in.gamepadAxis(c.axis), c.reads) << "stays until changed";
    }

    log::Capture capture;
    Input in;
    in.setGamepadAxis("LeftX", 0.5f);
    // NaN is refused outright, as comparisons with it are false and clamping cannot be relied on
    // to bound it. The 0.5 queued just before must still arrive.
    EXPECT_FALSE(in.setGamepadAxis("LeftX", std::nanf("")));
    EXPECT_FALSE(in.setGamepadAxis("Throttle", 1));
    EXPECT_FALSE(in.setGamepadButton("Turbo", true));
    nextFrame(in);
    EXPECT_EQ(in.gamepadAxis("LeftX"), 0.5f) << "a broken value leaves the axis alone";
    EXPECT_TRUE(capture.contains("\"Throttle\" ignored")) << capture.text();
    EXPECT_TRUE(capture.contains("\"Turbo\" ignored")) << capture.text();
    // Reads of unknown names return the resting value, 0 or false, and each name warns once
    // however often it is polled.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in.gamepadAxis("Wheel"), 0);
        EXPECT_FALSE(in.gamepadButton("Horn"));
    }
    EXPECT_EQ(capture.count("warn: input: unknown gamepad axis name \"Wheel\""), 1);
    EXPECT_EQ(capture.count("warn: input: unknown gamepad button name \"Horn\""), 1);
}

TEST(InputTest, GamepadConnectionIsQueuedAndResetClearsThePad) {
    Input in;
    in.setGamepadConnected(true);
    EXPECT_FALSE(in.gamepadConnected());
    nextFrame(in);
    EXPECT_TRUE(in.gamepadConnected());

    // From here the test uses the shared instance that resetInput acts on, not the local one
    // above.
    input().setGamepadConnected(true);
    input().setGamepadButton("B", true);
    input().setGamepadAxis("LeftX", 1);
    // Applies the queued events, so the reset has live pad state to clear and not just a queue.
    input().beginFrame();
    resetInput();
    EXPECT_FALSE(input().gamepadConnected());
    EXPECT_FALSE(input().gamepadButton("B"));
    EXPECT_EQ(input().gamepadAxis("LeftX"), 0);
}

// ---- moments and focus -------------------------------------------------------------

// A frame whose stamped changes fall between its physics steps: each moment reads what
// was held then, the frame itself (and its flags) what it ends with.
TEST(InputTest, AReadAtAMomentLeavesOutTheFramesLaterStampedChanges) {
    Input in;
    in.setKey("Up", true, 1.000);
    in.setGamepadAxis("RightTrigger", 0.5f, 1.005);
    in.setGamepadButton("A", true, 1.010);
    in.setGamepadAxis("RightTrigger", 1.0f, 1.015);
    in.setKey("Up", false, 1.020);
    in.setKey("W", true);  // a device's key: from the frame's start
    nextFrame(in);

    struct Case {
        double moment;
        bool up, a;
        float trigger;
    };
    const Case cases[] = {
        {0.990, false, false, 0.0f}, {1.000, true, false, 0.0f}, {1.007, true, false, 0.5f},
        {1.012, true, true, 0.5f},   {1.017, true, true, 1.0f},  {1.030, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("moment " + std::to_string(c.moment));
        InputMoment at(in, c.moment);
        EXPECT_EQ(at.key("Up"), c.up);
        EXPECT_EQ(at.gamepadButton("A"), c.a);
        EXPECT_EQ(at.gamepadAxis("RightTrigger"), c.trigger);
        EXPECT_TRUE(at.key("W"));
    }
    const InputMoment frame(in);
    EXPECT_FALSE(frame.key("Up"));
    EXPECT_EQ(frame.gamepadAxis("RightTrigger"), 1.0f);
    EXPECT_EQ(keyFlags(in, "Up"), "down up ") << "the frame's flags keep every change";

    // From the next frame on the changes are in force at every moment.
    nextFrame(in);
    EXPECT_TRUE(InputMoment(in, 0.0).gamepadButton("A"));
    EXPECT_EQ(InputMoment(in, 0.0).gamepadAxis("RightTrigger"), 1.0f);
}

TEST(InputTest, LosingFocusIsFlaggedForOneFrame) {
    Input in;
    EXPECT_TRUE(in.focused()) << "a game starts with the keyboard";
    in.setFocused(false);
    EXPECT_TRUE(in.focused()) << "queued for the next frame";
    nextFrame(in);
    EXPECT_FALSE(in.focused());
    EXPECT_TRUE(in.focusLost());
    in.setFocused(false);  // lost again while lost: no new loss
    nextFrame(in);
    EXPECT_FALSE(in.focusLost());
    in.setFocused(true);
    nextFrame(in);
    EXPECT_TRUE(in.focused());
    EXPECT_FALSE(in.focusLost());
}

TEST(InputTest, ResetRestoresTheStartState) {
    input().setKey("W", true);
    input().touchBegan({1, 1});
    // The frame is left open on purpose: resetInput must also close it, or later events would
    // apply at once instead of queuing.
    input().beginFrame();
    resetInput();
    EXPECT_FALSE(input().key("W"));
    EXPECT_EQ(input().touchCount(), 0);
    // The touch above also pressed the pointer, so the reset has to release that as well as empty
    // the touch list.
    EXPECT_FALSE(input().pointerHeld());
    EXPECT_FALSE(input().frameOpen());
}

}  // namespace
}  // namespace velmar
