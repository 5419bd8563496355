// DriveControls: what the player asks of the car this moment, whatever it came from.
// Each source (the keyboard, the gamepad, the on-screen buttons) reads into one of these
// and they are combined into the one control state the car drives by (see
// controlState in button_controls.h), so a new source needs no change to driving.
#pragma once

#include "platform/input/input.h"

namespace velmar {

struct DriveControls {
    float throttle = 0;      // -1 full reverse .. 1 full ahead; against the motion it brakes
    float steer = 0;         // -1 full left .. 1 full right
    bool brake = false;      // foot brake on all wheels (a source with its own brake control)
    bool handbrake = false;  // locks the rear wheels

    // Both sources at once: axes add up (within -1..1), buttons are held if either holds.
    DriveControls combinedWith(const DriveControls& other) const;
    // Nobody at the wheel: no throttle, wheels straight, the foot brake on.
    static DriveControls handsOff() { return DriveControls{0, 0, true, false}; }
    friend bool operator==(const DriveControls&, const DriveControls&) = default;
};

// The keyboard: Up/W ahead, Down/S reverse (braking first while rolling ahead), Left/A
// and Right/D steer, Space the handbrake.
DriveControls readKeyboard(const InputMoment& in);

// The gamepad: the left stick's X steers (as far as it is pushed), the right trigger is
// the gas and the left trigger the brake, then reverse once stopped (as Down), both as
// far as they are pulled; B is the handbrake. A disconnected pad reads as nothing held.
DriveControls readGamepad(const InputMoment& in);

}  // namespace velmar
