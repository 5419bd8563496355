// DriveControls (see drive_controls.h): combining sources, the keyboard's and the
// gamepad's layouts.
#include "platform/vehicle/drive_controls.h"

#include <algorithm>
#include <string_view>

namespace velmar {

DriveControls DriveControls::combinedWith(const DriveControls& other) const {
    DriveControls c;
    c.throttle = std::clamp(throttle + other.throttle, -1.0f, 1.0f);
    c.steer = std::clamp(steer + other.steer, -1.0f, 1.0f);
    c.brake = brake || other.brake;
    c.handbrake = handbrake || other.handbrake;
    return c;
}

namespace {

// Two keys for each direction, so arrow and letter players both drive; holding both
// directions of an axis cancels out.
float axis(const InputMoment& in, std::string_view negA, std::string_view negB,
           std::string_view posA, std::string_view posB) {
    float v = 0;
    if (in.key(posA) || in.key(posB)) v += 1;
    if (in.key(negA) || in.key(negB)) v -= 1;
    return v;
}

}  // namespace

DriveControls readKeyboard(const InputMoment& in) {
    DriveControls c;
    c.throttle = axis(in, "Down", "S", "Up", "W");
    c.steer = axis(in, "Left", "A", "Right", "D");
    c.handbrake = in.key("Space");
    return c;
}

DriveControls readGamepad(const InputMoment& in) {
    DriveControls c;
    c.throttle = in.gamepadAxis("RightTrigger") - in.gamepadAxis("LeftTrigger");
    c.steer = in.gamepadAxis("LeftX");
    c.handbrake = in.gamepadButton("B");
    return c;
}

}  // namespace velmar
