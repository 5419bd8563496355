// The ray-cast car: it drives along its +Z, steers right for a positive angle, brakes
// to a stop, rides on its springs without its wheels seeing its own body, and goes
// invalid with its chassis.
#include "platform/physics/raycast_vehicle.h"

#include <gtest/gtest.h>

#include <memory>

#include "physics/physics_test_util.h"

namespace velmar {
namespace {

using namespace phystest;

struct Car {
    GameObject* object;
    Rigidbody* body;
    std::unique_ptr<RaycastVehicle> vehicle;
};

Car makeCar(World& world) {
    Car car;
    car.object = box(world, "Car", {0, 1, 0}, {2, 0.6f, 4}, 1200);
    car.body = car.object->getComponent<Rigidbody>();
    // A skirt below the wheels' mounting points: the wheel rays pass through it.
    GameObject* skirt = world.createObject("Skirt", car.object);
    skirt->transform().setLocalPosition({0, -0.35f, 0});
    skirt->addComponent<BoxCollider>()->setSize({2.2f, 0.05f, 4.2f});
    car.vehicle = std::make_unique<RaycastVehicle>(*car.body, VehicleTuning{});
    for (float z : {1.4f, -1.4f}) {
        for (float x : {-0.9f, 0.9f}) {
            WheelSetup w;
            w.connectionPoint = {x, -0.2f, z};
            w.front = z > 0;
            car.vehicle->addWheel(w);
        }
    }
    return car;
}

void drive(Car& car, float engine, float steer, float brake) {
    for (int i = 0; i < car.vehicle->wheelCount(); ++i) {
        bool front = i < 2;
        car.vehicle->setEngineForce(i, front ? 0 : engine);
        car.vehicle->setSteering(i, front ? steer : 0);
        car.vehicle->setBrake(i, brake);
    }
}

TEST(VehicleTest, RestsOnItsSpringsWithoutSeeingItsOwnBody) {
    World world;
    ground(world);
    Car car = makeCar(world);
    steps(world, 150);
    float y = car.object->transform().position().y;
    steps(world, 50);
    EXPECT_NEAR(car.object->transform().position().y, y, 0.005f);  // settled
    EXPECT_GT(y, 0.6f);  // above the skirt's reach of the ground
    EXPECT_LT(y, 0.9f);  // and down on its springs
    for (int i = 0; i < 4; ++i) {
        WheelState w = car.vehicle->wheel(i);
        EXPECT_TRUE(w.grounded) << i;
        EXPECT_GT(w.suspensionLength, 0.05f) << i;
        EXPECT_NEAR(w.position.y, 0.4f, 0.05f) << i;  // the wheel's centre a radius up
    }
    EXPECT_NEAR(car.vehicle->wheel(0).position.x, -0.9f, 0.05f);
    EXPECT_NEAR(car.vehicle->wheel(0).position.z, 1.4f, 0.05f);
}

TEST(VehicleTest, DrivesForwardSteersRightAndBrakesToAStop) {
    World world;
    ground(world);
    Car car = makeCar(world);
    steps(world, 50);
    drive(car, 3000, 0, 0);
    steps(world, 100);
    Vec3 p = car.object->transform().position();
    EXPECT_GT(car.vehicle->forwardSpeed(), 3);
    EXPECT_GT(p.z, 2);
    EXPECT_NEAR(p.x, 0, 0.1f);
    EXPECT_GT(car.vehicle->wheel(2).spin, 1);  // the wheels roll

    drive(car, 3000, 0.3f, 0);
    steps(world, 100);
    EXPECT_GT(car.object->transform().forward().x, 0.2f);  // heading towards +X: right
    EXPECT_GT(car.object->transform().position().x, 0.5f);
    EXPECT_NEAR(car.vehicle->wheel(0).steering, 0.3f, 1e-4f);

    drive(car, 0, 0, 4000);
    steps(world, 150);
    EXPECT_LT(std::abs(car.vehicle->forwardSpeed()), 0.1f);
}

// A car stays awake until it is first driven (it settles on its springs the same way
// every time), sleeps once it has stopped with nothing driving it, so a wreck and what
// rests on it cost nothing, and wakes at the first touch of the pedal or the wheel. A
// car rolling slowly with nothing driving it rolls on rather than freezing.
TEST(VehicleTest, SleepsOnceDrivenAndStoppedAndWakesWhenDriven) {
    World world;
    ground(world);
    Car car = makeCar(world);
    steps(world, 200);
    EXPECT_FALSE(car.body->isSleeping());

    drive(car, 3000, 0, 0);
    steps(world, 30);
    drive(car, 0, 0, 4000);
    steps(world, 200);
    ASSERT_TRUE(car.body->isSleeping());

    for (float steer : {0.0f, 0.3f}) {
        SCOPED_TRACE(steer);
        drive(car, steer == 0 ? 3000 : 0, steer, 0);
        steps(world, 1);
        EXPECT_FALSE(car.body->isSleeping());
        drive(car, 0, 0, 4000);
        steps(world, 200);
        EXPECT_TRUE(car.body->isSleeping());
    }
    float z = car.object->transform().position().z;
    drive(car, 3000, 0, 0);
    steps(world, 50);
    EXPECT_GT(car.object->transform().position().z, z + 0.5f);

    drive(car, 0, 0, 0);
    car.body->setVelocity(car.object->transform().forward() * 0.5f);
    steps(world, 1);
    z = car.object->transform().position().z;
    steps(world, 150);
    EXPECT_FALSE(car.body->isSleeping());
    EXPECT_GT(car.object->transform().position().z, z + 0.5f);
}

TEST(VehicleTest, GoesInvalidWithItsChassis) {
    World world;
    ground(world);
    Car car = makeCar(world);
    steps(world, 5);
    EXPECT_TRUE(car.vehicle->valid());
    world.destroy(car.object);
    world.runFrame(1.0 / 60);
    EXPECT_FALSE(car.vehicle->valid());
    drive(car, 1000, 0.2f, 0);  // harmless now
    steps(world, 5);
    EXPECT_EQ(physics(world).bodyCount(), 0u);
}

}  // namespace
}  // namespace velmar
