// The ray-cast car: it drives along its +Z, steers right for a positive angle, brakes
// to a stop, rides on its springs without its wheels seeing its own body, and goes
// invalid with its chassis.
#include "platform/physics/raycast_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

Car makeCar(World& world, const VehicleTuning& tuning = {}, Vec3 centerOfMass = Vec3(0)) {
    Car car;
    car.object = box(world, "Car", {0, 1, 0}, {2, 0.6f, 4}, 1200);
    car.body = car.object->getComponent<Rigidbody>();
    car.body->setCenterOfMass(centerOfMass);
    // A skirt below the wheels' mounting points: the wheel rays pass through it.
    GameObject* skirt = world.createObject("Skirt", car.object);
    skirt->transform().setLocalPosition({0, -0.35f, 0});
    skirt->addComponent<BoxCollider>()->setSize({2.2f, 0.05f, 4.2f});
    car.vehicle = std::make_unique<RaycastVehicle>(*car.body, tuning);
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

// The car's weight moved down: the Bullet body turns about another point, but the car
// object rests where it did and the wheels hang from the same places on it.
TEST(VehicleTest, RestsTheSameWithItsWeightLow) {
    World level, low;
    ground(level);
    ground(low);
    Car a = makeCar(level);
    Car b = makeCar(low, {}, {0, -0.3f, 0.2f});
    steps(level, 200);
    steps(low, 200);
    EXPECT_NEAR(b.object->transform().position().y, a.object->transform().position().y, 0.01f);
    EXPECT_NEAR(b.object->transform().position().z, a.object->transform().position().z, 0.01f);
    EXPECT_GT(b.object->transform().up().y, 0.999f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(glm::length(b.vehicle->wheel(i).position - a.vehicle->wheel(i).position), 0.01f)
            << i;
    }
}

// The same steady turn with and without anti-roll bars: the bars stand the car on its
// springs the same at rest and keep the body much nearer level through the turn.
TEST(VehicleTest, AntiRollBarsKeepTheBodyNearerLevelInATurn) {
    auto lean = [](float antiRoll, float* restHeight) {
        World world;
        ground(world);
        VehicleTuning tuning;
        tuning.rollInfluence = 1;  // every bit of the tyres' pull rolls the body
        tuning.antiRoll = antiRoll;
        Car car = makeCar(world, tuning);
        steps(world, 100);
        *restHeight = car.object->transform().position().y;
        drive(car, 3000, 0, 0);
        steps(world, 150);
        float most = 0;
        drive(car, 0, 0.25f, 0);
        for (int i = 0; i < 100; ++i) {
            steps(world, 1);
            Vec3 right = car.object->transform().right();
            most = std::max(most, std::abs(std::asin(std::clamp(right.y, -1.0f, 1.0f))));
        }
        return glm::degrees(most);
    };
    float restFree = 0, restBarred = 0;
    float free = lean(0, &restFree);
    float barred = lean(30, &restBarred);
    EXPECT_NEAR(restBarred, restFree, 0.005f);
    EXPECT_GT(free, 2.0f);  // the turn really leans a car without bars
    EXPECT_LT(barred, 0.6f * free);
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
