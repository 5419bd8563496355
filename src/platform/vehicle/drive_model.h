// The drive model: how the player's controls become engine force, brake and steering on
// each wheel. Pure functions of the controls, the car's speed and its tuning, so the
// feel of the car can be checked without physics; CarController applies the result.
#pragma once

#include <array>
#include <string>

#include "platform/core/field_codec.h"
#include "platform/vehicle/drive_controls.h"

namespace velmar {

// The four wheels, in the order CarController and the commands use.
enum class WheelSlot { FrontLeft, FrontRight, RearLeft, RearRight };
inline constexpr std::size_t kWheelSlots = 4;
inline bool isFront(WheelSlot w) {
    return w == WheelSlot::FrontLeft || w == WheelSlot::FrontRight;
}

// Which wheels the engine turns; "front", "rear" or "all" in scene files.
enum class DriveWheels { Front, Rear, All };
bool drives(DriveWheels drive, WheelSlot wheel);

struct DriveSetup {
    float engineForce = 0;      // N, shared by the driven wheels
    float brakeForce = 0;       // per wheel
    float handbrakeForce = 0;   // per rear wheel
    float topSpeed = 0;         // m/s ahead; the engine stops pushing above it
    float reverseTopSpeed = 0;  // m/s backwards
    DriveWheels drive = DriveWheels::Rear;
};

struct WheelCommand {
    float engine = 0;  // N, + drives ahead
    float brake = 0;
};

// Below this speed (m/s) the car counts as stopped: a throttle against the motion
// then drives instead of braking, so holding Down brakes to a halt and then reverses.
inline constexpr float kStoppedSpeed = 0.5f;

// The commands for each wheel (indexed by WheelSlot) for `controls` at `forwardSpeed`
// (m/s along the car's +Z).
std::array<WheelCommand, kWheelSlots> resolveDrive(const DriveControls& controls,
                                                   float forwardSpeed, const DriveSetup& setup);

// Moves a steering angle towards `target` by at most `rate * dt` (degrees, degrees/s, s),
// so the wheels turn in over a moment instead of snapping.
float steerToward(float current, float target, float rate, float dt);

// The wheel angle at full lock at `speed` (m/s, either way): all of `maxAngle` at a
// standstill, half of it at `halvingSpeed`, and less the faster the car goes, so a tap of
// the steering at speed bends the line instead of spinning the car. A `halvingSpeed` of
// 0 (or less) keeps the full lock at every speed.
float steeringLock(float maxAngle, float speed, float halvingSpeed);

template <>
struct FieldCodec<DriveWheels> {
    static void read(DriveWheels& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const DriveWheels& s, DriveWheels& d, const Remap&) { d = s; }
};

}  // namespace velmar
