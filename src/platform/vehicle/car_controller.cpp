// CarController (see car_controller.h): the vehicle's lifetime, the controls, the
// visual wheels and the dents.
#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "platform/vehicle/tuning_range.h"

namespace velmar {

namespace {

// The allowed range of each tuning value; a prefab value outside it is clamped in.
constexpr TuningRange<CarController> kRanges[] = {
    {"wheelRadius", &CarController::wheelRadius, 0.05f, 5},
    {"suspensionRestLength", &CarController::suspensionRestLength, 0, 5},
    {"suspensionStiffness", &CarController::suspensionStiffness, 0.1f, kNoTuningLimit},
    {"suspensionDamping", &CarController::suspensionDamping, 0, kNoTuningLimit},
    {"suspensionCompression", &CarController::suspensionCompression, 0, kNoTuningLimit},
    {"suspensionTravel", &CarController::suspensionTravel, 0.01f, 5},
    {"tyreGrip", &CarController::tyreGrip, 0, kNoTuningLimit},
    {"rollInfluence", &CarController::rollInfluence, 0, 1},
    {"antiRoll", &CarController::antiRoll, 0, kNoTuningLimit},
    {"engineForce", &CarController::engineForce, 0, kNoTuningLimit},
    {"brakeForce", &CarController::brakeForce, 0, kNoTuningLimit},
    {"handbrakeForce", &CarController::handbrakeForce, 0, kNoTuningLimit},
    {"topSpeed", &CarController::topSpeed, 0, kNoTuningLimit},
    {"reverseTopSpeed", &CarController::reverseTopSpeed, 0, kNoTuningLimit},
    {"maxSteeringAngle", &CarController::maxSteeringAngle, 0, 80},
    {"steeringSpeed", &CarController::steeringSpeed, 1, kNoTuningLimit},
    {"steeringHalvingSpeed", &CarController::steeringHalvingSpeed, 0, kNoTuningLimit},
};

// Indexed by WheelSlot, so the order has to match that enum; mountWheels names a bad corner in its
// warning with entry i.
constexpr const char* kWheelNames[kWheelSlots] = {"frontLeftWheel", "frontRightWheel",
                                                  "rearLeftWheel", "rearRightWheel"};

std::string describe(const GameObject& o) {
    return "CarController on '" + o.path() + "'";
}

// Short, as players and designers write numbers: 0.05, not 0.050000.
}  // namespace

CarController::CarController() = default;
CarController::~CarController() = default;

void CarController::reflect(TypeBuilder<CarController>& t) {
    t.needsVolume();
    t.field("frontLeftWheel", &CarController::frontLeftWheel);
    t.field("frontRightWheel", &CarController::frontRightWheel);
    t.field("rearLeftWheel", &CarController::rearLeftWheel);
    t.field("rearRightWheel", &CarController::rearRightWheel);
    for (const auto& r : kRanges) t.field(r.name, r.field, sceneRange(r));
    t.field("driveWheels", &CarController::driveWheels);
    t.field("body", &CarController::body);
    t.field("dent", &CarController::dent);
    t.field("deformationRandomness", &CarController::deformationRandomness, {0, 1000});
}

Handle<GameObject>& CarController::wheelField(WheelSlot slot) {
    switch (slot) {
        case WheelSlot::FrontLeft:
            return frontLeftWheel;
        case WheelSlot::FrontRight:
            return frontRightWheel;
        case WheelSlot::RearLeft:
            return rearLeftWheel;
        case WheelSlot::RearRight:
            return rearRightWheel;
    }
    return frontLeftWheel;
}

float CarController::forwardSpeed() const {
    return vehicle_ && vehicle_->valid() ? vehicle_->forwardSpeed() : 0.0f;
}

bool CarController::wheelMounted(WheelSlot wheel) const {
    return wheels_[static_cast<std::size_t>(wheel)].index >= 0;
}

// ---- set-up ------------------------------------------------------------------------

void CarController::validateFields() {
    clampTunings<CarController>(*this, kRanges, describe(gameObject()));
}

void CarController::start() {
    validateFields();
    // The hooks capture a handle instead of this, so a call that comes after the controller is
    // gone finds a null handle and does nothing.
    Handle<CarController> self(this);
    stepHook_ = world().addHook(FramePhase::FixedStep, [self](World&) {
        if (self) self->stepped_ = true;
    });
    // After every update, enabled or not: a wrecked car's wheels still roll with it.
    wheelHook_ = world().addHook(FramePhase::Tweens, [self](World&) {
        if (self) self->syncWheels();
    });
    // Without a body vehicle_ stays null and the corners stay at -1, so fixedUpdate and syncWheels
    // return early.
    if (!gameObject().getComponent<Rigidbody>()) {
        log::error(describe(gameObject()) + ": no Rigidbody on the car's object to drive");
        return;
    }
    // Wheels first: rebuildVehicle adds only corners whose index is already 0 or more.
    mountWheels();
    rebuildVehicle();
}

void CarController::mountWheels() {
    const Transform& car = transform();
    Quat carInverse = glm::inverse(car.rotation());
    for (std::size_t i = 0; i < kWheelSlots; ++i) {
        auto slot = static_cast<WheelSlot>(i);
        Wheel& w = wheels_[i];
        w = Wheel{};
        GameObject* o = wheelField(slot).get();
        // The root itself is refused as well: syncWheels would otherwise move the whole car to the
        // wheel's place.
        if (!o || !o->isDescendantOf(gameObject()) || o == &gameObject()) {
            log::warn(describe(gameObject()) + ": " + kWheelNames[i] +
                      (o ? " is not below the car" : " is not set") + "; the car runs without it");
            continue;
        }
        w.object = Handle<GameObject>(o);
        // In the body's frame, which has no scale: physics bodies are rigid.
        w.setup.connectionPoint = carInverse * (o->transform().position() - car.position());
        w.setup.radius = wheelRadius;
        w.setup.suspensionRestLength = suspensionRestLength;
        w.setup.front = isFront(slot);
        // Kept relative to the car so that syncWheels can combine it with the suspension's
        // rotation. With car and wheel both yawed 90 degrees this is the identity; a wheel object
        // with an extra quarter turn keeps that turn.
        w.restRotation = carInverse * o->transform().rotation();
        w.index = 0;  // on the car; the real index comes with the vehicle
    }
}

void CarController::rebuildVehicle() {
    vehicle_.reset();
    stepped_ = false;
    auto* chassis = gameObject().getComponent<Rigidbody>();
    if (!chassis) return;
    VehicleTuning tuning;
    tuning.suspensionStiffness = suspensionStiffness;
    tuning.suspensionDamping = suspensionDamping;
    tuning.suspensionCompression = suspensionCompression;
    tuning.maxSuspensionTravel = suspensionTravel;
    tuning.frictionSlip = tyreGrip;
    tuning.rollInfluence = rollInfluence;
    tuning.antiRoll = antiRoll;
    vehicle_ = std::make_unique<RaycastVehicle>(*chassis, tuning);
    for (Wheel& w : wheels_) {
        if (w.index >= 0) w.index = vehicle_->addWheel(w.setup);
    }
}

// ---- enable / disable --------------------------------------------------------------

void CarController::onEnable() {
    buttons_.connect(world(), *this);
}

void CarController::onDisable() {
    buttons_.disconnect();
    controls_ = {};
    steering_ = 0;
    // applyDrive no longer runs to replace the last commands, so they are zeroed here; with no
    // brake either, the car coasts.
    releaseDrive();
}

void CarController::onDestroy() {
    world().removeHook(stepHook_);
    world().removeHook(wheelHook_);
    vehicle_.reset();
}

void CarController::releaseDrive() {
    if (!vehicle_ || !vehicle_->valid()) return;
    for (const Wheel& w : wheels_) {
        if (w.index < 0) continue;
        vehicle_->setEngineForce(w.index, 0);
        vehicle_->setBrake(w.index, 0);
        vehicle_->setSteering(w.index, 0);
    }
}

// ---- driving -----------------------------------------------------------------------

void CarController::checkWheels() {
    // Runs before the forces are applied and again before the visual wheels are moved, so a wheel
    // lost in between is neither driven nor pulled back to the car.
    if (!vehicle_) return;
    auto* chassis = gameObject().getComponent<Rigidbody>();
    bool lost = false;
    for (Wheel& w : wheels_) {
        if (w.index < 0) continue;
        GameObject* o = w.object.get();
        // Knocked off: out of the car, or carried by a body of its own.
        if (o && o->isDescendantOf(gameObject()) &&
            o->getComponentInParent<Rigidbody>() == chassis) {
            continue;
        }
        // Permanent: only mountWheels, at start, makes an index valid again, so a wheel put back
        // on the car later is not driven.
        w.index = -1;
        lost = true;
    }
    // The vehicle has no way to take one wheel away, so it is built again with the wheels
    // that are left; the bare corner then sinks onto the road and drags.
    if (lost) rebuildVehicle();
}

DriveSetup CarController::driveSetup() const {
    // Forces are limited to 0 or more at each step because the game may change the fields after
    // start has clamped them. An engineForce of -500 gives 0 rather than a push backwards, and NaN
    // gives 0 too, since std::max returns its first argument when the comparison fails.
    DriveSetup s;
    s.engineForce = std::max(0.0f, engineForce);
    s.brakeForce = std::max(0.0f, brakeForce);
    s.handbrakeForce = std::max(0.0f, handbrakeForce);
    s.topSpeed = topSpeed;
    s.reverseTopSpeed = reverseTopSpeed;
    s.drive = driveWheels;
    return s;
}

void CarController::fixedUpdate() {
    checkWheels();
    if (!vehicle_ || !vehicle_->valid()) return;
    controls_ = controlState(InputMoment(input(), time().stepRealTime()), buttons_);
    applyDrive();
}

void CarController::applyDrive() {
    const float lock =
        steeringLock(maxSteeringAngle, vehicle_->forwardSpeed(), steeringHalvingSpeed);
    float target = std::clamp(controls_.steer, -1.0f, 1.0f) * lock;
    steering_ = steerToward(steering_, target, steeringSpeed, time().deltaTime());
    auto commands = resolveDrive(controls_, vehicle_->forwardSpeed(), driveSetup());
    for (std::size_t i = 0; i < kWheelSlots; ++i) {
        const Wheel& w = wheels_[i];
        if (w.index < 0) continue;
        vehicle_->setEngineForce(w.index, commands[i].engine);
        vehicle_->setBrake(w.index, commands[i].brake);
        bool front = isFront(static_cast<WheelSlot>(i));
        vehicle_->setSteering(w.index, front ? glm::radians(steering_) : 0.0f);
    }
}

void CarController::update() {
    buttons_.connect(world(), *this);
}

void CarController::syncWheels() {
    if (!gameObject().activeInHierarchy()) return;
    checkWheels();
    if (!vehicle_ || !vehicle_->valid() || !stepped_) return;
    for (const Wheel& w : wheels_) {
        GameObject* o = w.object.get();
        if (w.index < 0 || !o) continue;
        WheelState state = vehicle_->wheel(w.index);
        // The rest rotation stands on the right, so it is applied first, in the wheel's own frame,
        // and the suspension's rotation then turns the result.
        o->transform().setPositionAndRotation(state.position, state.rotation * w.restRotation);
    }
}

// ---- dents -------------------------------------------------------------------------

namespace {

// Every mesh of the car's skin: the body and the panels, glass, lamps and bumpers cut
// from the same body shape that still ride on the car (a piece knocked off has a
// Rigidbody of its own and is left alone).
void collectSkin(const GameObject& object, const MeshFilter& body, const Rigidbody* car,
                 std::vector<MeshFilter*>& skin) {
    for (MeshFilter* filter : object.getComponents<MeshFilter>()) {
        if (filter == &body || filter->source() != body.source() || !filter->source()) continue;
        if (object.getComponentInParent<Rigidbody>() != car) continue;
        skin.push_back(filter);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        collectSkin(*object.child(i), body, car, skin);
    }
}

// Nearest distance from `p` to the mesh's bounds (0 inside them).
float distanceToBounds(const Mesh& mesh, Vec3 p) {
    Vec3 nearest = glm::clamp(p, mesh.boundsMin(), mesh.boundsMax());
    return glm::length(p - nearest);
}

}  // namespace

// The body dents, and every panel on it with it: a crash that caves the nose in caves
// the bonnet and the wings over it too. Each mesh is dented in its own space, pushed
// towards the middle of the body (not of the panel, a thin shell whose own middle is
// just under its skin); a panel the dent does not reach keeps its shared mesh.
void CarController::onCollisionEnter(const Collision& collision) {
    MeshFilter* mesh = body.get();
    // Checked here too so a soft bump does not take a copy of the shared mesh.
    if (!mesh || !(collision.relativeSpeed >= dent.minImpactSpeed)) return;
    if (!dentScatterSeeded_) {
        dentScatter_.seed(random().seedValue() ^ 0x64656e7473ull);  // no draw from the game's
        dentScatterSeeded_ = true;
    }
    const Mesh& shape = mesh->mesh();
    const Vec3 middle = Vec3(mesh->transform().localToWorldMatrix() *
                             Vec4((shape.boundsMin() + shape.boundsMax()) * 0.5f, 1));
    const float reach = std::max(dent.radius, dent.maxRadius);
    std::vector<MeshFilter*> skin{mesh};
    collectSkin(gameObject(), *mesh, gameObject().getComponent<Rigidbody>(), skin);
    for (MeshFilter* part : skin) {
        Mat4 toLocal = part->transform().worldToLocalMatrix();
        DentImpact impact;
        impact.point = Vec3(toLocal * Vec4(collision.point, 1));
        impact.normal = Vec3(toLocal * Vec4(collision.normal, 0));
        impact.speed = collision.relativeSpeed;
        impact.randomness = deformationRandomness;
        impact.centre = Vec3(toLocal * Vec4(middle, 1));
        if (part != mesh && !(distanceToBounds(part->mesh(), impact.point) <= reach)) continue;
        if (dentMesh(part->editableMesh(), impact, dent, dentScatter_) > 0) part->touch();
    }
}

}  // namespace velmar
