// The shipped cars on real physics, driven with the keys as a player drives them: at
// the speed the crash routes go, a full-lock lane change and a held full lock leave the
// car on its wheels, and running one side of the car up a ramp edge at that speed rolls
// it over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "crash/crash_components.h"
#include "crash/player.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material_library.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_reader.h"
#include "platform/scene/scene_registry.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/car_controller.h"

namespace velmar {
namespace {

const char* const kCars[] = {"Coupe", "Pickup", "Muscle", "Van"};
constexpr double kFrame = 1.0 / 60;
// m/s: what the crash routes come into their hurdles at (about 90 km/h).
constexpr float kRouteSpeed = 25;

class CarHandling : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(materials().loadFile(std::string(VELMAR_CONTENT_DIR) + "/materials.json"),
                  std::nullopt);
        ASSERT_EQ(audioClips().load(std::string(VELMAR_CONTENT_DIR) + "/sounds.json"),
                  std::nullopt);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
    }
    void SetUp() override { ASSERT_EQ(registry_.load(), std::nullopt); }
    // A fresh world: flat ground and the car standing on it, far from the ground's end.
    void build() {
        resetInput();
        resetEventSystem();
        world_ = std::make_unique<World>();
        lowestUp_ = 1;
        ASSERT_EQ(world_->layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json"),
                  std::nullopt);
        input().attach(*world_);
        GameObject* ground = world_->createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({400, 1, 2000});

        PrefabLoader loader = PrefabLoader::fromContent(registry_, world_->layers());
        auto prefab = loader.load(std::string("cars/") + GetParam(), "the test", "");
        ASSERT_TRUE(prefab);
        car_ = buildPrefab(*world_, *prefab);
        car_->setActive(false);
        // The crash game's own behaviour waits for a level that is not here.
        if (auto* player = car_->getComponent<VelmarGame::Player>()) player->setEnabled(false);
        car_->transform().setPosition({0, 1.2f, -900});
        car_->setActive(true);
        controller_ = car_->getComponent<CarController>();
        ASSERT_NE(controller_, nullptr);
    }
    void TearDown() override { resetInput(); }

    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            world_->runFrame(kFrame);
            lowestUp_ = std::min(lowestUp_, up().y);
        }
    }
    void hold(const char* key, bool down = true) { input().setKey(key, down); }
    Vec3 up() const { return car_->transform().rotation() * Vec3(0, 1, 0); }
    // Floored from a standstill until the car goes at `speed` (m/s); the throttle stays on.
    void comeUpToSpeed(float speed = kRouteSpeed) {
        run(0.5);  // settled on its springs
        hold("Up");
        for (int i = 0; i < 1200 && controller_->forwardSpeed() < speed; ++i) run(kFrame);
        ASSERT_GE(controller_->forwardSpeed(), speed) << GetParam() << " never got there";
        lowestUp_ = up().y;
    }
    // A kicker 1.2 m wide rising to 0.9 m over 4 m, `ahead` metres in front of the car,
    // under its left-hand wheels only. Returns where it ends (z).
    float kickerUnderTheLeftWheels(float ahead) {
        const float length = 4, rise = 0.9f, slope = std::atan2(rise, length);
        const float at = car_->transform().position().z + ahead;
        GameObject* ramp = world_->createObject("Ramp");
        ramp->transform().setPosition({-0.9f, rise * 0.5f - 0.25f, at});
        ramp->transform().setRotation(glm::angleAxis(-slope, Vec3(1, 0, 0)));
        ramp->addComponent<BoxCollider>()->setSize({1.2f, 0.5f, std::hypot(length, rise)});
        return at + length * 0.5f;
    }

    SceneRegistry registry_{VELMAR_CONTENT_DIR};
    std::unique_ptr<World> world_;
    GameObject* car_ = nullptr;
    CarController* controller_ = nullptr;
    float lowestUp_ = 1;  // the lowest the body's up-vector pointed, as a height
};

// A lane change as hard as the keys go (full lock one way, then the other, then straight),
// and then a full lock held into a circle: the body leans, but never past 20 degrees, and
// the car ends on its four wheels.
TEST_P(CarHandling, FullLockSwervesAtRouteSpeedKeepItOnItsWheels) {
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_NO_FATAL_FAILURE(comeUpToSpeed());
    hold("Left");
    run(0.6);
    hold("Left", false);
    hold("Right");
    run(0.6);
    hold("Right", false);
    run(1.0);
    EXPECT_GT(lowestUp_, std::cos(glm::radians(20.0f))) << GetParam() << " in the lane change";
    hold("Right");
    run(2.5);
    hold("Right", false);
    hold("Up", false);
    run(2.0);
    EXPECT_GT(lowestUp_, std::cos(glm::radians(20.0f))) << GetParam() << " in the held lock";
    EXPECT_GT(up().y, 0.97f) << GetParam() << " did not come back onto its wheels";
}

// One side of the car up a ramp edge: at the route's speed it is thrown past its side
// onto its roof or flank; at a gentle speed it rocks and comes down on its wheels.
TEST_P(CarHandling, OneSideUpARampEdgeRollsItWhenHitHardOnly) {
    struct Case {
        float speed;  // m/s the car comes at the ramp with
        bool rolls;
    };
    for (const Case& c : {Case{kRouteSpeed, true}, Case{8, false}}) {
        SCOPED_TRACE(testing::Message() << GetParam() << " at " << c.speed << " m/s");
        ASSERT_NO_FATAL_FAILURE(build());
        ASSERT_NO_FATAL_FAILURE(comeUpToSpeed(c.speed));
        if (c.speed < kRouteSpeed) hold("Up", false);  // coasts at that speed
        float end = kickerUnderTheLeftWheels(c.speed * 1.5f);
        run(5.0);
        EXPECT_GT(car_->transform().position().z, end) << "never got past the ramp";
        if (c.rolls) {
            EXPECT_LT(lowestUp_, 0.0f) << "never went past its side";
        } else {
            EXPECT_GT(lowestUp_, 0.5f) << "went over";
            EXPECT_GT(up().y, 0.97f) << "did not come down on its wheels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, CarHandling, ::testing::ValuesIn(kCars),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace velmar
