// RaycastVehicle: the wheel physics of a car. Each wheel is a ray cast down from its
// connection point on the chassis; the suspension pushes the chassis up where the ray
// meets ground, and the tyres' grip turns engine force, brake and steering into forces
// on the chassis body. The chassis is an ordinary rigid body with its colliders.
// Chassis-local axes: +X right, +Y up, +Z forward.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace velmar {

class Rigidbody;

struct VehicleTuning {
    float suspensionStiffness = 20;  // spring rate per unit of chassis mass
    float suspensionDamping = 2.3f;  // relaxation
    float suspensionCompression = 4.4f;
    float maxSuspensionTravel = 0.5f;  // world units
    float frictionSlip = 10.5f;        // tyre grip
    float rollInfluence = 0.1f;        // 0 = no roll, 1 = full
    // The anti-roll bar of each axle, per unit of chassis mass like the springs: N per
    // metre of difference between its left and right compressions, per kg (0: none).
    float antiRoll = 0;
};

struct WheelSetup {
    Vec3 connectionPoint{0};  // chassis-local, where the suspension is fixed
    float radius = 0.4f;
    float suspensionRestLength = 0.3f;
    bool front = false;
};

struct WheelState {
    Vec3 position{0};           // world centre of the wheel
    Quat rotation{1, 0, 0, 0};  // world, with steering and spin
    float steering = 0;         // radians
    float spin = 0;             // radians rolled so far
    float suspensionLength = 0;
    bool grounded = false;
};

class RaycastVehicle {
public:
    RaycastVehicle(Rigidbody& chassis, const VehicleTuning& tuning);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    bool valid() const;  // false once the chassis body is gone
    int addWheel(const WheelSetup& wheel);
    int wheelCount() const;
    void setEngineForce(int wheel, float force);  // newtons, + drives forward
    void setBrake(int wheel, float force);
    void setSteering(int wheel, float radians);  // + turns right
    WheelState wheel(int index) const;           // as of the last physics step
    float forwardSpeed() const;                  // chassis velocity along its +Z, units/s

    struct Impl;  // the physics engine's side; defined inside the physics module only

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmar
