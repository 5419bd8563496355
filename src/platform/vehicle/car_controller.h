// CarController: drives the player's car. It sits on the car's root object next to the
// car's Rigidbody (whose mass is the car's) and colliders, builds a raycast vehicle on
// that body with four wheels, and each physics step turns the player's one control state
// (the keyboard, the gamepad and the on-screen buttons while the driving controls are
// handed over, see drive_controls.h and button_controls.h) into engine force, brakes and
// steering. The game's own car
// behaviour sits beside it and switches it off when the car is wrecked: a disabled
// controller applies nothing, so the car coasts on its wheels until it is enabled again.
//
// Wheels: the four visual wheel objects are placed every frame where the suspension
// holds them, turned by their spin and, at the front, by the steering. A wheel knocked
// off (moved out of the car's hierarchy, or given its own Rigidbody) is left to its own
// body from then on and the car carries on with the wheels it has left, its corner
// dropping onto the road.
//
// Dents: every collision the car takes pushes the body mesh in around the contact
// (body_dent.h), deeper the harder the hit, scattered by deformationRandomness, and
// with it every panel, window and lamp cut from the same body shape that still rides
// on the car, so a dent shows through the bonnet and doors over it.
//
// Scene files:
//   "CarController": {"frontLeftWheel": {"ref": "Car/WheelFL"}, ..., "body": {"ref": "Car/Body"},
//                     "engineForce": 4000, "topSpeed": 30, "driveWheels": "rear",
//                     "dent": {"radius": 0.6, "maxDepth": 0.25}}
// Out-of-range values are reported in the log and clamped into range at start.
// Wheel and suspension fields are read once, at start; engine, brake and steering fields
// every physics step, so the game may tune them during a run.
#pragma once

#include <array>
#include <memory>

#include "platform/app/random.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/raycast_vehicle.h"
#include "platform/render/mesh_filter.h"
#include "platform/vehicle/body_dent.h"
#include "platform/vehicle/button_controls.h"
#include "platform/vehicle/drive_controls.h"
#include "platform/vehicle/drive_model.h"

namespace velmar {

class CarController : public Behaviour, public ContactReceiver {  // registered as "CarController"
public:
    CarController();
    ~CarController() override;
    static void reflect(TypeBuilder<CarController>& t);  // the fields below, by their names

    // --- Wheels (read at start). A wheel's position relative to the car at start is where
    // its suspension is fixed to the body; the wheel hangs below that point.
    Handle<GameObject> frontLeftWheel;  // visual wheel objects, below the car's root
    Handle<GameObject> frontRightWheel;
    Handle<GameObject> rearLeftWheel;
    Handle<GameObject> rearRightWheel;
    float wheelRadius = 0.4f;            // m
    float suspensionRestLength = 0.3f;   // m, spring length with no load
    float suspensionStiffness = 20;      // spring rate per kg of the car's mass (N/m per kg)
    float suspensionDamping = 2.3f;      // damping while the spring extends (relaxation)
    float suspensionCompression = 4.4f;  // damping while the spring compresses
    float suspensionTravel = 0.5f;       // m, the furthest the spring compresses
    float tyreGrip = 10.5f;              // friction slip: how hard a tyre holds before it slides
    float rollInfluence = 0.1f;          // 0..1, how much cornering rolls the body (0: none)
    // Each axle's anti-roll bar, per kg of the car's mass like the springs: N per metre
    // of difference between the axle's left and right compressions (0: no bar).
    float antiRoll = 0;

    // --- Engine, brakes and steering (read every physics step).
    float engineForce = 4000;     // N, in total, shared by the driven wheels
    float brakeForce = 2000;      // N per wheel
    float handbrakeForce = 3000;  // N per rear wheel
    float topSpeed = 30;          // m/s ahead; the engine stops pushing above it
    float reverseTopSpeed = 8;    // m/s backwards
    float maxSteeringAngle = 30;  // degrees the front wheels turn at full lock, standing
    float steeringSpeed = 150;    // degrees per second the front wheels turn towards the lock
    // m/s at which the lock has shrunk to half (steeringLock in drive_model.h); 0: the
    // full lock at any speed.
    float steeringHalvingSpeed = 0;
    DriveWheels driveWheels = DriveWheels::Rear;  // which wheels the engine turns:
                                                  // "front", "rear" or "all"

    // --- Body.
    Handle<MeshFilter> body;  // the car body's mesh, which dents (none: no dents)
    DentSettings dent;        // size and depth of dents ("dent": {...}, see body_dent.h)
    // Scales the random scatter of dents; the game sets it to the impact speed on every
    // impact (m/s, up to about 50).
    float deformationRandomness = 0;

    // --- State, for the game and the HUD.
    const DriveControls& controls() const { return controls_; }  // applied at the last step
    float steeringAngle() const { return steering_; }  // degrees, + right, front wheels now
    float forwardSpeed() const;                // m/s along the car's +Z (0 without a vehicle)
    bool wheelMounted(WheelSlot wheel) const;  // still on the car and driven by it
    const RaycastVehicle* vehicle() const { return vehicle_.get(); }  // null before start
    const ButtonControls& buttons() const { return buttons_; }

    void onCollisionEnter(const Collision& collision) override;  // dents the body and panels

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override;

private:
    struct Wheel {
        Handle<GameObject> object;
        WheelSetup setup;
        Quat restRotation{1, 0, 0, 0};  // the object's rotation in the car's frame at start
        int index = -1;                 // in vehicle_; -1 when not on the car
    };

    Handle<GameObject>& wheelField(WheelSlot slot);
    void validateFields();
    void mountWheels();
    void rebuildVehicle();
    void checkWheels();  // notices wheels knocked off since the last look
    void applyDrive();
    void releaseDrive();  // no engine, no brake, wheels straight
    void syncWheels();    // the visual wheels onto the suspension
    DriveSetup driveSetup() const;

    std::unique_ptr<RaycastVehicle> vehicle_;
    std::array<Wheel, kWheelSlots> wheels_;
    ButtonControls buttons_;
    DriveControls controls_;
    float steering_ = 0;
    bool stepped_ = false;  // a physics step ran since the vehicle was built
    // The scatter of dents comes from a stream of its own, seeded from the game's seed,
    // so how finely a body is meshed (one draw per moved vertex) never changes the
    // draws the rest of the game makes.
    Random dentScatter_;
    bool dentScatterSeeded_ = false;
    int stepHook_ = 0;
    int wheelHook_ = 0;
};

}  // namespace velmar
