// The drive model (see drive_model.h).
#include "platform/vehicle/drive_model.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace velmar {

namespace {

constexpr std::array<std::pair<std::string_view, DriveWheels>, 3> kDriveNames = {{
    {"front", DriveWheels::Front},
    {"rear", DriveWheels::Rear},
    {"all", DriveWheels::All},
}};

// The engine's total push for `throttle`, or 0 once the car is at its top speed in
// that direction.
float enginePush(float throttle, float forwardSpeed, const DriveSetup& setup) {
    if (throttle > 0 && forwardSpeed >= setup.topSpeed) return 0;
    // Speed backwards is negative: at -8 m/s with a reverseTopSpeed of 8 the test is 8 >= 8 and
    // the push ends, while throttle ahead still gets its force.
    if (throttle < 0 && -forwardSpeed >= setup.reverseTopSpeed) return 0;
    return throttle * setup.engineForce;
}

}  // namespace

bool drives(DriveWheels drive, WheelSlot wheel) {
    switch (drive) {
        case DriveWheels::Front:
            return isFront(wheel);
        case DriveWheels::Rear:
            return !isFront(wheel);
        case DriveWheels::All:
            return true;
    }
    return false;
}

std::array<WheelCommand, kWheelSlots> resolveDrive(const DriveControls& controls,
                                                   float forwardSpeed, const DriveSetup& setup) {
    // std::clamp would pass NaN on to the wheels, so a throttle that is not finite counts as 0.
    float throttle =
        std::isfinite(controls.throttle) ? std::clamp(controls.throttle, -1.f, 1.f) : 0;
    // Full reverse at 10 m/s brakes with the whole brakeForce; at 0.4 m/s the same throttle
    // reaches the engine and starts reversing.
    bool against = (throttle < 0 && forwardSpeed > kStoppedSpeed) ||
                   (throttle > 0 && forwardSpeed < -kStoppedSpeed);
    float brake = controls.brake ? setup.brakeForce : 0;
    float engine = 0;
    if (against) {
        // The larger of the two, not their sum: with a brakeForce of 2000, half throttle against
        // the motion asks for 1000, and a held foot brake still gives 2000.
        brake = std::max(brake, setup.brakeForce * std::abs(throttle));
    } else if (!controls.brake) {
        engine = enginePush(throttle, forwardSpeed, setup);
    }

    int driven = 0;
    for (std::size_t i = 0; i < kWheelSlots; ++i) {
        if (drives(setup.drive, static_cast<WheelSlot>(i))) ++driven;
    }
    std::array<WheelCommand, kWheelSlots> out{};
    for (std::size_t i = 0; i < kWheelSlots; ++i) {
        auto slot = static_cast<WheelSlot>(i);
        // driven counts the same slots this test selects, so it is at least 1 wherever the
        // division runs: 4000 N on the rear gives 2000 each.
        out[i].engine = drives(setup.drive, slot) ? engine / static_cast<float>(driven) : 0;
        out[i].brake = brake;
        if (controls.handbrake && !isFront(slot)) {
            out[i].brake = std::max(brake, setup.handbrakeForce);
        }
    }
    return out;
}

float steerToward(float current, float target, float rate, float dt) {
    // A negative step would give std::clamp a lower bound above its upper one, which is undefined.
    float step = std::max(0.0f, rate * dt);
    return current + std::clamp(target - current, -step, step);
}

float steeringLock(float maxAngle, float speed, float halvingSpeed) {
    if (!(halvingSpeed > 0) || !std::isfinite(speed)) return maxAngle;
    return maxAngle / (1 + std::abs(speed) / halvingSpeed);
}

void FieldCodec<DriveWheels>::read(DriveWheels& v, const nlohmann::json& j, FieldContext& ctx) {
    if (j.is_string()) {
        for (const auto& [name, value] : kDriveNames) {
            if (j.get<std::string>() == name) {
                v = value;
                return;
            }
        }
    }
    // Reached for a non-string and for an unknown name; v keeps its earlier value.
    ctx.fail("one of \"front\", \"rear\", \"all\"");
}

}  // namespace velmar
