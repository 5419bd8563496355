// A car on flat ground for the vehicle tests, built in code: a static ground slab, a
// 1000 kg car with a box collider, a grid body mesh and four wheel objects, and the
// process-wide input wired into the world so scripted keys reach the controller.
#pragma once

#include <array>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/car_controller.h"
#include "vehicle/test_meshes.h"

namespace velmar::test {

inline constexpr Vec3 kCarSize{1.8f, 0.6f, 4.0f};

struct CarRig {
    World world;
    GameObject* ground = nullptr;
    GameObject* car = nullptr;
    Rigidbody* chassis = nullptr;
    CarController* controller = nullptr;
    MeshFilter* body = nullptr;
    std::array<GameObject*, 4> wheels{};  // FL, FR, RL, RR

    CarRig() {
        resetInput();
        resetEventSystem();
        input().attach(world);
        ground = world.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({400, 1, 400});

        car = world.createObject("Car");
        car->transform().setPosition({0, 1.2f, 0});
        chassis = car->addComponent<Rigidbody>();
        chassis->setMass(1000);
        chassis->setDrag(0.05f);
        car->addComponent<BoxCollider>()->setSize(kCarSize);
        GameObject* bodyObject = world.createObject("Body", car);
        body = bodyObject->addComponent<MeshFilter>();
        body->setMesh(gridBox(kCarSize, 6));
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        const Vec3 at[4] = {{-0.85f, -0.1f, 1.3f},
                            {0.85f, -0.1f, 1.3f},
                            {-0.85f, -0.1f, -1.3f},
                            {0.85f, -0.1f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            wheels[i] = world.createObject(names[i], car);
            wheels[i]->transform().setLocalPosition(at[i]);
        }
        controller = car->addComponent<CarController>();
        controller->frontLeftWheel = wheels[0];
        controller->frontRightWheel = wheels[1];
        controller->rearLeftWheel = wheels[2];
        controller->rearRightWheel = wheels[3];
        controller->body = body;
    }
    ~CarRig() { resetInput(); }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.runFrame(1.0 / 60);
    }
    void hold(const char* key, bool down = true) { input().setKey(key, down); }
    float speed() const { return controller->forwardSpeed(); }
    // Runs until the car is at least this fast; false if it never gets there.
    bool accelerateTo(float target, int maxFrames = 600) {
        hold("Up");
        for (int i = 0; i < maxFrames && speed() < target; ++i) run(1);
        hold("Up", false);
        return speed() >= target;
    }
    // The car's heading in the car's own frame of something in the world.
    Vec3 inCarFrame(Vec3 worldDirection) const {
        return glm::inverse(car->transform().rotation()) * worldDirection;
    }
};

}  // namespace velmar::test
