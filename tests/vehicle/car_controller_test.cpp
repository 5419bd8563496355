// The car controller on real physics: driving with keys, a gamepad and on-screen
// buttons, coasting while disabled, the visual wheels, knocked-off wheels and dents from
// a crash.
#include "platform/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/log.h"
#include "platform/render/mesh_source.h"
#include "platform/input/input_script.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "vehicle/car_rig.h"

namespace velmar {
namespace {

using test::CarRig;

// Degrees between two directions.
float angleBetween(Vec3 a, Vec3 b) {
    return glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

TEST(CarControllerTest, DrivesAheadSteersRightAndBrakesToAStop) {
    CarRig rig;
    rig.run(60);  // settle onto the suspension
    EXPECT_NEAR(rig.speed(), 0, 0.1f);
    ASSERT_TRUE(rig.accelerateTo(6));
    EXPECT_GT(rig.car->transform().position().z, 2);
    EXPECT_NEAR(rig.car->transform().forward().x, 0, 0.05f);  // straight ahead

    rig.hold("Up");
    rig.hold("Right");
    rig.run(90);
    rig.hold("Right", false);
    rig.hold("Up", false);
    EXPECT_GT(rig.car->transform().forward().x, 0.2f);  // heading has swung to the right
    EXPECT_GT(rig.car->transform().position().x, 0.5f);

    // Down brakes while rolling ahead: stopped within two seconds from more than 6 m/s.
    ASSERT_TRUE(rig.accelerateTo(6));
    rig.hold("Down");
    int frames = 0;
    while (rig.speed() > 0.3f && frames < 120) {
        rig.run(1);
        ++frames;
    }
    rig.hold("Down", false);
    EXPECT_LT(frames, 120) << "still rolling at " << rig.speed() << " m/s";

    // ... and held on, it backs up.
    rig.hold("Down");
    rig.run(90);
    rig.hold("Down", false);
    EXPECT_LT(rig.speed(), -1);
}

TEST(CarControllerTest, HandbrakeStopsTheCar) {
    CarRig rig;
    rig.run(60);
    ASSERT_TRUE(rig.accelerateTo(6));
    rig.hold("Space");
    rig.run(180);
    EXPECT_LT(std::abs(rig.speed()), 0.3f);
    EXPECT_TRUE(rig.controller->controls().handbrake);
}

TEST(CarControllerTest, DisabledItCoastsAndEnabledItDrivesAgain) {
    CarRig rig;
    rig.run(60);
    ASSERT_TRUE(rig.accelerateTo(6));
    rig.hold("Up");  // held throughout: a disabled controller must not hear it
    rig.hold("Right");
    rig.run(10);
    rig.controller->setEnabled(false);
    float before = rig.speed();
    Vec3 heading = rig.car->transform().forward();
    rig.run(60);
    float coasting = rig.speed();
    EXPECT_GT(coasting, 0.8f * before);  // still rolling on its wheels
    EXPECT_LT(coasting, before);         // slowly losing speed: no engine
    EXPECT_EQ(rig.controller->steeringAngle(), 0);
    // With the wheels straight the car runs on along its heading.
    EXPECT_LT(angleBetween(rig.car->transform().forward(), heading), 5);

    rig.hold("Right", false);
    rig.controller->setEnabled(true);
    rig.run(60);
    EXPECT_GT(rig.speed(), coasting + 0.5f);
}

// The on-screen buttons, built as the game's driving canvas is.
struct DriveButtons {
    GameObject* canvas;
    GameObject* gas;
    GameObject* brake;
    GameObject* left;
    GameObject* right;
    GameObject* handbrake;
    explicit DriveButtons(World& world) {
        canvas = world.createObject("DriveCanvas");
        canvas->setActive(false);  // shown only once the run starts
        GameObject* group = world.createObject("Controller Buttons", canvas);
        auto make = [&](const char* name) {
            GameObject* o = world.createObject(name, group);
            o->addComponent<Button>();
            return o;
        };
        gas = make("Gas");
        brake = make("Brake");
        left = make("Left");
        right = make("Right");
        handbrake = make("Handbrake");
    }
};

TEST(CarControllerTest, OnScreenButtonsDriveLikeKeys) {
    CarRig rig;
    rig.run(60);
    // The canvas arrives after the car started, inactive at first.
    DriveButtons ui(rig.world);
    rig.run(1);
    ASSERT_NE(rig.controller->buttons().button(DriveButton::Gas), nullptr);
    ui.canvas->setActive(true);

    eventSystem().press(ui.gas);
    rig.run(120);
    EXPECT_GT(rig.speed(), 3);
    eventSystem().release(ui.gas);

    // Raised directly, as any other caller of the Button events would.
    ui.right->getComponent<Button>()->pressed.raise();
    rig.run(10);
    EXPECT_GT(rig.controller->steeringAngle(), 10);
    ui.right->getComponent<Button>()->released.raise();
    rig.run(30);
    EXPECT_EQ(rig.controller->steeringAngle(), 0);

    float rolling = rig.speed();
    eventSystem().press(ui.brake);
    rig.run(60);
    eventSystem().release(ui.brake);
    EXPECT_LT(rig.speed(), rolling - 2);

    // While disabled the controller is not listening: a press then holds nothing later.
    rig.controller->setEnabled(false);
    ui.gas->getComponent<Button>()->pressed.raise();
    rig.controller->setEnabled(true);
    rig.run(1);
    EXPECT_EQ(rig.controller->controls().throttle, 0);
    // Keys and buttons together.
    eventSystem().press(ui.left);
    rig.hold("Up");
    rig.run(2);
    EXPECT_EQ(rig.controller->controls().throttle, 1);
    EXPECT_EQ(rig.controller->controls().steer, -1);
}

// Until the game shows the driving controls, and again once it hides them, nothing the
// player holds reaches the car: it stands on its brakes, and a car still rolling when
// the controls go brakes to a stop instead of driving on.
TEST(CarControllerTest, HiddenDrivingControlsHoldTheCarOnItsBrakesWhateverIsHeld) {
    enum class Hide { CanvasDisabled, ObjectInactive };
    for (Hide hide : {Hide::CanvasDisabled, Hide::ObjectInactive}) {
        SCOPED_TRACE(hide == Hide::CanvasDisabled ? "canvas disabled" : "object inactive");
        CarRig rig;
        DriveButtons ui(rig.world);
        auto* canvas = ui.canvas->addComponent<Canvas>();
        auto show = [&](bool shown) {
            if (hide == Hide::CanvasDisabled) {
                ui.canvas->setActive(true);
                canvas->setEnabled(shown);
            } else {
                ui.canvas->setActive(shown);
            }
        };
        show(false);
        rig.run(60);
        const Vec3 parked = rig.car->transform().position();

        for (const char* key : {"Up", "W", "Right", "D", "Space"}) rig.hold(key);
        input().setGamepadAxis("RightTrigger", 1);
        input().setGamepadAxis("LeftX", 1);
        ui.gas->getComponent<Button>()->pressed.raise();  // a source that bypasses the canvas
        rig.run(120);
        EXPECT_EQ(rig.controller->controls(), DriveControls::handsOff());
        EXPECT_LT(glm::length(rig.car->transform().position() - parked), 0.05f);
        EXPECT_EQ(rig.controller->steeringAngle(), 0);

        rig.hold("Space", false);
        show(true);
        rig.run(120);
        EXPECT_GT(rig.speed(), 3) << "handed over, the held controls drive";

        show(false);
        float atHide = rig.speed();
        rig.run(180);
        EXPECT_LT(std::abs(rig.speed()), 0.3f) << "from " << atHide << " m/s";
        input().setGamepadAxis("RightTrigger", 0);
        input().setGamepadAxis("LeftX", 0);
    }
}

// A scripted route drives the car through the same physics steps at any frame rate:
// each key line reaches the step its time falls in, not the whole frame it lands in.
TEST(CarControllerTest, AScriptDrivesTheSameStepsAtAnyFrameRate) {
    const char* route =
        "{\"t\": 0.50, \"key\": \"Up\", \"down\": true}\n"
        "{\"t\": 1.37, \"key\": \"Right\", \"down\": true}\n"
        "{\"t\": 1.61, \"key\": \"Right\", \"down\": false}\n"
        "{\"t\": 1.93, \"axis\": \"LeftX\", \"value\": -0.6}\n"
        "{\"t\": 2.29, \"axis\": \"LeftX\", \"value\": 0}\n"
        "{\"t\": 2.71, \"key\": \"Up\", \"down\": false}\n";
    constexpr int kSteps = 175;  // 3.5 s of physics
    struct Case {
        const char* name;
        std::vector<double> frames;  // real deltas, repeated
    };
    const Case cases[] = {
        {"60 frames a second", {1.0 / 60}},
        {"20 frames a second", {0.05}},
        {"7 frames a second", {1.0 / 7}},
        {"uneven frames", {0.011, 0.043, 0.027, 0.09, 0.016, 0.061}},
    };
    std::vector<Vec3> ends;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarRig rig;
        auto parsed = InputScript::parse(route, "route.input");
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        InputScript script = std::move(*parsed.script);
        script.attach(rig.world, input(), eventSystem());
        int steps = 0;
        Vec3 end{0, 0, 0};
        rig.world.addHook(FramePhase::FixedStep, [&](World&) {
            if (++steps == kSteps) end = rig.car->transform().position();
        });
        // The hook counts the steps, so the loop's condition is not the loop's to change.
        std::size_t frame = 0;
        while (steps < kSteps) rig.world.runFrame(c.frames[frame++ % c.frames.size()]);
        EXPECT_GT(glm::length(end), 5) << "the route drove the car";
        ends.push_back(end);
    }
    for (std::size_t i = 1; i < ends.size(); ++i) {
        EXPECT_LT(glm::length(ends[i] - ends[0]), 1e-3f)
            << cases[i].name << " ends " << glm::length(ends[i] - ends[0]) << " m away";
    }
}

TEST(CarControllerTest, GamepadDrivesWithTriggersStickAndB) {
    CarRig rig;
    rig.run(60);
    input().setGamepadAxis("RightTrigger", 0.5f);
    input().setGamepadAxis("LeftX", 0.5f);
    rig.run(120);
    EXPECT_EQ(rig.controller->controls().throttle, 0.5f);
    EXPECT_GT(rig.speed(), 3);
    EXPECT_NEAR(rig.controller->steeringAngle(), 0.5f * rig.controller->maxSteeringAngle, 1e-3f);

    input().setGamepadAxis("RightTrigger", 0);
    input().setGamepadAxis("LeftX", 0);
    input().setGamepadButton("B", true);
    rig.run(240);
    EXPECT_TRUE(rig.controller->controls().handbrake);
    EXPECT_LT(std::fabs(rig.speed()), 0.5f);
    input().setGamepadButton("B", false);

    // The left trigger reverses from a standstill, as Down does.
    input().setGamepadAxis("LeftTrigger", 1);
    rig.run(120);
    EXPECT_LT(rig.speed(), -1);
}

TEST(CarControllerTest, VisualWheelsRideTheSuspensionSpinAndSteer) {
    CarRig rig;
    const float radius = rig.controller->wheelRadius;
    rig.run(60);
    for (GameObject* w : rig.wheels) {
        SCOPED_TRACE(w->name());
        // Resting on the ground, below where the suspension is fixed.
        EXPECT_NEAR(w->transform().position().y, radius, 0.05f);
        Vec3 local = rig.car->transform().inverseTransformPoint(w->transform().position());
        EXPECT_LT(local.y, -0.1f);
    }

    ASSERT_TRUE(rig.accelerateTo(4));
    GameObject* rear = rig.wheels[3];
    Quat a = rear->transform().rotation();
    rig.run(3);
    Quat b = rear->transform().rotation();
    // Turned about its axle between the frames.
    Quat turn = glm::inverse(a) * b;
    EXPECT_GT(glm::degrees(glm::angle(turn)), 5);
    EXPECT_GT(std::abs(glm::axis(turn).x), 0.95f);

    rig.hold("Right");
    rig.run(20);
    float steer = rig.controller->steeringAngle();
    ASSERT_GT(steer, 20);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rig.wheels[i]->name());
        Vec3 axle = rig.inCarFrame(rig.wheels[i]->transform().right());
        if (i < 2) {
            EXPECT_NEAR(angleBetween(axle, kRight), steer, 1);
            EXPECT_LT(axle.z, 0);  // the front of the wheel turned towards +X
        } else {
            EXPECT_LT(angleBetween(axle, kRight), 1);
        }
    }
}

TEST(CarControllerTest, KnockedOffWheelIsLeftAloneAndTheCarDrivesOn) {
    enum class Knock { Reparented, OwnBody };
    for (Knock knock : {Knock::Reparented, Knock::OwnBody}) {
        SCOPED_TRACE(knock == Knock::Reparented ? "reparented" : "own body");
        CarRig rig;
        rig.run(60);
        ASSERT_TRUE(rig.accelerateTo(3));
        GameObject* lost = rig.wheels[2];  // rear left
        if (knock == Knock::Reparented) {
            lost->setParent(nullptr);
        } else {
            lost->addComponent<Rigidbody>()->setKinematic(true);
        }
        const Vec3 parked = knock == Knock::Reparented ? Vec3(40, 3, -40) : Vec3(0, 3, 0);
        lost->transform().setLocalPosition(parked);
        Vec3 other = rig.wheels[3]->transform().position();

        rig.hold("Up");
        rig.run(60);
        EXPECT_FALSE(rig.controller->wheelMounted(WheelSlot::RearLeft));
        EXPECT_TRUE(rig.controller->wheelMounted(WheelSlot::RearRight));
        EXPECT_EQ(lost->transform().localPosition(), parked);
        EXPECT_NE(rig.wheels[3]->transform().position(), other);  // the others still follow
        EXPECT_GT(rig.speed(), 0.5f);                             // it drags on, driven
        // The bare corner sits lower than the one that kept its wheel.
        Vec3 bareCorner = rig.car->transform().transformPoint({-0.9f, -0.3f, -2});
        Vec3 wheeledCorner = rig.car->transform().transformPoint({0.9f, -0.3f, -2});
        EXPECT_LT(bareCorner.y, wheeledCorner.y - 0.05f);
    }
}

TEST(CarControllerTest, CrashIntoAWallDentsTheNose) {
    CarRig rig;
    GameObject* wall = rig.world.createObject("Wall");
    wall->transform().setPosition({0, 1, 14});
    wall->addComponent<BoxCollider>()->setSize({12, 3, 1});
    const Mesh before = rig.body->mesh();
    std::uint64_t version = rig.body->version();
    rig.run(60);
    rig.hold("Up");
    rig.run(240);  // well into the wall

    EXPECT_GT(rig.body->version(), version);
    const Mesh& after = rig.body->mesh();
    ASSERT_EQ(after.vertices.size(), before.vertices.size());
    float deepest = 0;
    for (std::size_t i = 0; i < after.vertices.size(); ++i) {
        Vec3 was = before.vertices[i];
        if (was.z > 1.99f) deepest = std::max(deepest, was.z - after.vertices[i].z);
        if (was.z < 0) {
            EXPECT_EQ(after.vertices[i], was) << "the tail never touched anything";
        }
    }
    EXPECT_GT(deepest, 0.02f);
}

// A body cut into parts, as a car's body shape is: the body box, and a flat lid of the
// top (the bonnet over the nose, the boot over the tail).
class LidSource final : public MeshSource {
public:
    LidSource() {
        body_ = std::make_shared<const Mesh>(test::gridBox(test::kCarSize, 6));
        Mesh lid;
        test::addGridFace(lid, {-0.9f, 0, 0.6f}, {1.8f, 0, 0}, {0, 0, -1.2f}, 6);
        lid.recalculateNormals();
        lid_ = std::make_shared<const Mesh>(std::move(lid));
    }
    std::shared_ptr<const Mesh> partMesh(std::string_view part) const override {
        if (part == "body") return body_;
        return part == "lid" ? lid_ : nullptr;
    }
    Vec3 partAnchor(std::string_view) const override { return Vec3(0); }
    std::vector<std::string> partNames() const override { return {"body", "lid"}; }
    const Mesh* lid() const { return lid_.get(); }

private:
    std::shared_ptr<const Mesh> body_;
    std::shared_ptr<const Mesh> lid_;
};

// The panels riding on the body dent with it where the hit reaches them, so the bonnet
// over a crushed nose shows the crash; a panel out of reach keeps the shared mesh, and
// one knocked off (a body of its own) is left alone.
TEST(CarControllerTest, PanelsOnTheCarDentWithTheBody) {
    CarRig rig;
    rig.controller->dent.radius = 1.0f;  // the car meets the wall with a lower corner
    auto* source = rig.car->addComponent<LidSource>();
    rig.body->setSource(source, "body");
    auto lid = [&](const char* name, Vec3 at) {
        GameObject* object = rig.world.createObject(name, rig.car);
        object->transform().setLocalPosition(at);
        auto* filter = object->addComponent<MeshFilter>();
        filter->setSource(source, "lid");
        return filter;
    };
    const float top = test::kCarSize.y / 2;
    MeshFilter* bonnet = lid("Bonnet", {0, top, 1.4f});
    MeshFilter* boot = lid("Boot", {0, top, -1.4f});
    MeshFilter* loose = lid("Loose", {0, top, 1.4f});
    loose->gameObject().addComponent<Rigidbody>()->setKinematic(true);
    GameObject* wall = rig.world.createObject("Wall");
    wall->transform().setPosition({0, 1, 14});
    wall->addComponent<BoxCollider>()->setSize({12, 3, 1});
    rig.run(60);
    rig.hold("Up");
    rig.run(240);  // well into the wall

    float crumpled = 0;  // how far back the bonnet's front edge went
    for (std::size_t i = 0; i < source->lid()->vertices.size(); ++i) {
        if (source->lid()->vertices[i].z > 0.59f)
            crumpled = std::max(crumpled, source->lid()->vertices[i].z - bonnet->mesh().vertices[i].z);
    }
    EXPECT_GT(crumpled, 0.02f);
    EXPECT_EQ(&boot->mesh(), source->lid()) << "the tail's lid, out of reach, is not copied";
    EXPECT_EQ(&loose->mesh(), source->lid()) << "a piece knocked off is not the car's";
}

TEST(CarControllerTest, BadSetupIsReportedAndSurvived) {
    {
        CarRig rig;
        rig.controller->wheelRadius = -1;
        rig.controller->maxSteeringAngle = std::nanf("");
        log::Capture log;
        rig.run(1);
        EXPECT_TRUE(log.contains("wheelRadius")) << log.text();
        EXPECT_TRUE(log.contains("maxSteeringAngle")) << log.text();
        EXPECT_GT(rig.controller->wheelRadius, 0);
        EXPECT_TRUE(std::isfinite(rig.controller->maxSteeringAngle));
    }
    {
        // No body to drive: it says so and does nothing.
        World world;
        GameObject* car = world.createObject("Car");
        auto* controller = car->addComponent<CarController>();
        log::Capture log;
        world.runFrame(1.0 / 60);
        world.runFrame(1.0 / 60);
        EXPECT_TRUE(log.contains("Rigidbody")) << log.text();
        EXPECT_EQ(controller->vehicle(), nullptr);
        EXPECT_EQ(controller->forwardSpeed(), 0);
    }
}

}  // namespace
}  // namespace velmar
