// From keys, pads and buttons to wheel commands, without physics: the keyboard and
// gamepad layouts, how sources combine, and what each wheel is told for a given control
// and speed.
#include "platform/vehicle/drive_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/vehicle/drive_controls.h"

namespace velmar {
namespace {

// The four values of an expected DriveControls are throttle, steering, foot brake and handbrake,
// in that order. Members a row leaves out keep their defaults, so {} stands for nothing pressed. A
// fresh Input per row keeps the keys of one row from leaking into the next.
TEST(DriveControlsTest, KeyboardLayout) {
    struct Case {
        std::vector<const char*> keys;
        DriveControls expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"Up"}, {1, 0, false, false}},
        {{"W"}, {1, 0, false, false}},
        {{"Down"}, {-1, 0, false, false}},
        {{"S"}, {-1, 0, false, false}},
        {{"Left"}, {0, -1, false, false}},
        {{"A"}, {0, -1, false, false}},
        {{"Right"}, {0, 1, false, false}},
        {{"D"}, {0, 1, false, false}},
        {{"Space"}, {0, 0, false, true}},
        {{"Up", "Down"}, {0, 0, false, false}},  // opposite keys cancel
        {{"Up", "W"}, {1, 0, false, false}},     // both keys of one direction: still full
        {{"W", "D", "Space"}, {1, 1, false, true}},
    };
    for (const Case& c : cases) {
        Input in;
        // Keys are scripted first, then beginFrame runs, then the controls are read; the gamepad
        // tests below keep the same order.
        for (const char* k : c.keys) in.setKey(k, true);
        in.beginFrame();
        // front() on an empty vector is undefined, so the row without keys needs its own label.
        SCOPED_TRACE(c.keys.empty() ? "none" : c.keys.front());
        EXPECT_EQ(readKeyboard(in), c.expected);
    }
}

// The throttle is the right trigger minus the left: with both pulled, 1 - 0.25 gives 0.75, and the
// left alone at 0.75 gives -0.75. Part readings such as 0.4 on the trigger or -0.3 on the stick
// are expected to come through unscaled.
TEST(DriveControlsTest, GamepadLayout) {
    struct Case {
        const char* what;
        float leftX, leftTrigger, rightTrigger;
        bool b;
        DriveControls expected;
    };
    const Case cases[] = {
        {"at rest", 0, 0, 0, false, {}},
        {"full gas", 0, 0, 1, false, {1, 0, false, false}},
        {"part gas", 0, 0, 0.4f, false, {0.4f, 0, false, false}},
        {"brake, then reverse", 0, 0.75f, 0, false, {-0.75f, 0, false, false}},
        {"both triggers", 0, 0.25f, 1, false, {0.75f, 0, false, false}},
        {"steer part left", -0.3f, 0, 0, false, {0, -0.3f, false, false}},
        {"steer full right", 1, 0, 0, false, {0, 1, false, false}},
        {"handbrake", 0, 0, 0, true, {0, 0, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input in;
        in.setGamepadAxis("LeftX", c.leftX);
        in.setGamepadAxis("LeftTrigger", c.leftTrigger);
        in.setGamepadAxis("RightTrigger", c.rightTrigger);
        in.setGamepadButton("B", c.b);
        in.beginFrame();
        EXPECT_EQ(readGamepad(in), c.expected);
        // Checked in every row, so a pulled trigger, a moved stick or a held B must leave the
        // keyboard's controls at their defaults.
        EXPECT_EQ(readKeyboard(in), DriveControls{}) << "the pad's buttons are not keys";
    }
}

// Both sources act on one Input and are summed per axis before the limit applies. Up with full gas
// is 1 + 1 = 2, held to 1; Down against full gas is -1 + 1 = 0; Left with the stick at 0.25 is -1
// + 0.25 = -0.75.
TEST(DriveControlsTest, KeyboardAndGamepadTogether) {
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        float leftX, leftTrigger, rightTrigger;
        bool b;
        DriveControls expected;
    };
    const Case cases[] = {
        // Axes add up and stay within range; either handbrake holds.
        {"Up and the gas", {"Up"}, 0, 0, 1, false, {1, 0, false, false}},
        {"Down against the gas", {"Down"}, 0, 0, 1, false, {0, 0, false, false}},
        {"Left with the stick part right", {"Left"}, 0.25f, 0, 0, false, {0, -0.75f, false, false}},
        {"Space and B", {"Space"}, 0, 0, 0, true, {0, 0, false, true}},
        {"W and B", {"W"}, 0, 0, 0, true, {1, 0, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input in;
        for (const char* k : c.keys) in.setKey(k, true);
        in.setGamepadAxis("LeftX", c.leftX);
        in.setGamepadAxis("LeftTrigger", c.leftTrigger);
        in.setGamepadAxis("RightTrigger", c.rightTrigger);
        in.setGamepadButton("B", c.b);
        in.beginFrame();
        EXPECT_EQ(readKeyboard(in).combinedWith(readGamepad(in)), c.expected);
    }
}

// Combines plain values without an Input, which lets it cover the foot brake: no keyboard or
// gamepad row above sets it. The two sources here each hold a different brake, and the result must
// hold both.
TEST(DriveControlsTest, SourcesCombineWithinRange) {
    DriveControls keys{1, -1, false, true};
    DriveControls buttons{1, 1, true, false};
    EXPECT_EQ(keys.combinedWith(buttons), (DriveControls{1, 0, true, true}));
    // Default controls are neutral: a source that is at rest must not change what another one asks
    // for.
    EXPECT_EQ(keys.combinedWith({}), keys);
    // Both limits at once: -1 - 1 = -2 is held to -1, and 0.5 + 0.75 = 1.25 is held to 1.
    EXPECT_EQ((DriveControls{-1, 0.5f}).combinedWith({-1, 0.75f}), (DriveControls{-1, 1}));
}

// The engine force is shared among the driven wheels, so 1000 becomes 500 on each of two or 250 on
// each of four. The brake forces are not shared: every braked wheel gets the full 100, or 200 from
// the handbrake.
TEST(DriveModelTest, WheelCommands) {
    DriveSetup setup;
    setup.engineForce = 1000;
    setup.brakeForce = 100;
    setup.handbrakeForce = 200;
    setup.topSpeed = 30;
    setup.reverseTopSpeed = 8;
    // A NaN throttle makes every ordered comparison false, so it can slip through a simple range
    // limit. The last row demands zero engine and brake for it instead of NaN forces.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        DriveControls controls;
        // Signed: positive is rolling ahead, negative is rolling back. The sign against the
        // throttle decides between driving and braking.
        float speed;
        DriveWheels drive;
        float engine[4];  // FL, FR, RL, RR
        float brake[4];
    };
    // The same Down key brakes at speed 10 but reverses at 0.2, so a car that is nearly stopped
    // counts as stopped. Half throttle at 10 still gives 1000 * 0.5 / 2 = 250 per rear wheel, so
    // the force has not faded at a third of the top speed; at 30 it is zero.
    const Case cases[] = {
        {"idle", {}, 5, DriveWheels::Rear, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"rear drive", {1}, 0, DriveWheels::Rear, {0, 0, 500, 500}, {0, 0, 0, 0}},
        {"front drive", {1}, 0, DriveWheels::Front, {500, 500, 0, 0}, {0, 0, 0, 0}},
        {"all drive", {1}, 0, DriveWheels::All, {250, 250, 250, 250}, {0, 0, 0, 0}},
        {"half throttle", {0.5f}, 10, DriveWheels::Rear, {0, 0, 250, 250}, {0, 0, 0, 0}},
        {"at top speed", {1}, 30, DriveWheels::Rear, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"Down while rolling ahead brakes",
         {-1},
         10,
         DriveWheels::Rear,
         {0, 0, 0, 0},
         {100, 100, 100, 100}},
        {"Down when stopped reverses",
         {-1},
         0.2f,
         DriveWheels::Rear,
         {0, 0, -500, -500},
         {0, 0, 0, 0}},
        {"at reverse top speed", {-1}, -8, DriveWheels::Rear, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"Up while rolling back brakes",
         {1},
         -5,
         DriveWheels::Rear,
         {0, 0, 0, 0},
         {100, 100, 100, 100}},
        {"foot brake beats throttle",
         {1, 0, true},
         10,
         DriveWheels::All,
         {0, 0, 0, 0},
         {100, 100, 100, 100}},
        {"handbrake holds the rear",
         {0, 0, false, true},
         10,
         DriveWheels::Rear,
         {0, 0, 0, 0},
         {0, 0, 200, 200}},
        {"handbrake keeps the engine",
         {1, 0, false, true},
         10,
         DriveWheels::Front,
         {500, 500, 0, 0},
         {0, 0, 200, 200}},
        {"no throttle reading", {nan}, 5, DriveWheels::Rear, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The driven axle is the one part of the setup that changes between rows; the forces and
        // top speeds set above hold for all of them.
        setup.drive = c.drive;
        auto out = resolveDrive(c.controls, c.speed, setup);
        // The slot index also picks from the four-element arrays of the row, so the order of
        // resolveDrive's result must stay FL, FR, RL, RR.
        for (std::size_t i = 0; i < kWheelSlots; ++i) {
            EXPECT_FLOAT_EQ(out[i].engine, c.engine[i]) << "wheel " << i;
            EXPECT_FLOAT_EQ(out[i].brake, c.brake[i]) << "wheel " << i;
        }
    }
}

// The arguments are the current angle, the target, the rate per second and the time step. One step
// may cover 150 * 0.02 = 3, so 29 would reach 32 and is stopped at 30, while 10 heading for -30
// gets to 7.
TEST(DriveModelTest, SteeringTurnsInAtItsRate) {
    EXPECT_FLOAT_EQ(steerToward(0, 30, 150, 0.02f), 3);    // one step towards full lock
    EXPECT_FLOAT_EQ(steerToward(29, 30, 150, 0.02f), 30);  // never past the target
    EXPECT_FLOAT_EQ(steerToward(10, -30, 150, 0.02f), 7);  // back the other way
    EXPECT_FLOAT_EQ(steerToward(10, 30, -5, 0.02f), 10);   // a broken rate holds still
    float angle = 0;
    // Feeding each result back in takes ten steps of 3 from 0 to 30, showing that the steps add up
    // to full lock without overshooting.
    for (int i = 0; i < 10; ++i) angle = steerToward(angle, 30, 150, 0.02f);
    EXPECT_FLOAT_EQ(angle, 30);
}

}  // namespace
}  // namespace velmar
