// Props that move by themselves: the fan and the wheels on game time, and the split
// enemy whose pieces scatter and which vanishes on real time.
#include <cmath>

#include <gtest/gtest.h>

#include "crash/fan_hurdle.h"
#include "crash/split_enemy.h"
#include "crash/tyres.h"
#include "crash_props/props_test_util.h"
#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace VelmarGame {
namespace {

using propstest::PropsTest;
using velmar::GameObject;
using velmar::Quat;
using velmar::Vec3;

// The same orientation, whichever sign the quaternion carries.
::testing::AssertionResult sameRotation(Quat a, Quat b) {
    const float d = std::abs(glm::dot(a, b));
    if (d > 0.99999f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << glm::degrees(2 * std::acos(std::min(d, 1.0f))) << " deg";
}

using MovingPropsTest = PropsTest;

// The fan is tilted so that turning about world Y instead of its own up axis shows.
TEST_F(MovingPropsTest, FanTurnsFourTimesItsSpeedPerSecondOfGameTime) {
    const struct {
        float scale;
        float degreesPerRealSecond;
    } cases[] = {{1.0f, 120}, {0.1f, 12}, {0.0f, 0}};
    for (const auto& c : cases) {
        velmar::World w;
        GameObject* fan = w.createObject("Fan");
        const Quat tilt = velmar::quatFromEuler({0, 0, 40});
        fan->transform().setRotation(tilt);
        EXPECT_EQ(fan->addComponent<FanHurdle>()->speed, 30);
        w.time().setScale(c.scale);
        for (int i = 0; i < 60; ++i) w.runFrame(1.0 / 60);
        const Quat expected = tilt * velmar::quatAngleAxis(c.degreesPerRealSecond, {0, 1, 0});
        EXPECT_TRUE(sameRotation(fan->transform().rotation(), expected)) << c.scale;
    }
}

TEST_F(MovingPropsTest, TyresSpinAsManyListedWheelsAsTheObjectHasChildren) {
    GameObject* stack = world.createObject("Tyres");
    GameObject* wheel0 = world.createObject("Wheel0", stack);
    GameObject* wheel1 = world.createObject("Wheel1", stack);
    wheel1->transform().setLocalRotation(velmar::quatFromEuler({0, 90, 0}));
    GameObject* spare = world.createObject("Spare");
    auto* tyres = stack->addComponent<Tyres>();
    tyres->tyres = {wheel0, wheel1, spare};
    const Quat start1 = wheel1->transform().rotation();
    runFrames(6);  // 0.1 s of game time: 100 degrees about each wheel's own X
    EXPECT_TRUE(
        sameRotation(wheel0->transform().rotation(), velmar::quatAngleAxis(100, {1, 0, 0})));
    EXPECT_TRUE(sameRotation(wheel1->transform().rotation(),
                             start1 * velmar::quatAngleAxis(100, {1, 0, 0})));
    EXPECT_TRUE(sameRotation(spare->transform().rotation(), Quat(1, 0, 0, 0)))
        << "entries past the children stay still";

    tyres->tyres = {wheel0};  // a list shorter than the children spins what it has
    runFrames(6);
    EXPECT_TRUE(
        sameRotation(wheel0->transform().rotation(), velmar::quatAngleAxis(200, {1, 0, 0})));
}

// Three pieces far enough apart not to touch; no gravity so only the push moves them.
class SplitEnemyTest : public PropsTest {
protected:
    GameObject* enemy = nullptr;
    std::vector<GameObject*> pieces;

    void buildEnemy() {
        velmar::PhysicsWorld::of(world).setGravity(Vec3(0));
        velmar::World::BuildScope scope(world);
        enemy = world.createObject("Enemy");
        GameObject* parts = world.createObject("Parts", enemy);
        for (int i = 0; i < 3; ++i) {
            GameObject* piece = world.createObject("Piece" + std::to_string(i), parts);
            piece->transform().setLocalPosition({10.0f * static_cast<float>(i), 0, 0});
            piece->addComponent<velmar::SphereCollider>()->setRadius(0.2f);
            piece->addComponent<velmar::Rigidbody>()->setMass(2);
            pieces.push_back(piece);
        }
        enemy->addComponent<SplitEnemy>()->parts = parts;
        scope.add(enemy);
    }
};

TEST_F(SplitEnemyTest, PiecesTakeRandomWholeDegreeTurnsAndAMostlyUpwardPush) {
    buildEnemy();
    runFrames(3);  // start, then one physics step
    velmar::Random expected(kSeed);
    for (GameObject* piece : pieces) {
        const int x = expected.intInclusive(-360, 359);
        const int y = expected.intInclusive(-360, 359);
        const int z = expected.intInclusive(-360, 359);
        const float fx = expected.floatInclusive(-1.5f, 1.5f);
        const float fz = expected.floatInclusive(-1.5f, 1.5f);
        EXPECT_TRUE(
            sameRotation(piece->transform().rotation(), velmar::quatFromEuler(Vec3(x, y, z))))
            << piece->name();
        // One step of the default force mode on a 2 kg body: dv = F * 0.02 / 2.
        const Vec3 v = piece->getComponent<velmar::Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, fx * 0.01f, 1e-5f) << piece->name();
        EXPECT_NEAR(v.y, 3 * 0.01f, 1e-5f) << piece->name();
        EXPECT_NEAR(v.z, fz * 0.01f, 1e-5f) << piece->name();
    }
}

TEST_F(SplitEnemyTest, DisappearsAfterThreeSecondsOfRealTimeWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.1f}) {
        world.unloadScene();
        pieces.clear();
        world.time().setScale(scale);
        buildEnemy();
        runFrames(1);
        runRealSeconds(2.9);
        EXPECT_TRUE(enemy->activeSelf()) << scale;
        runRealSeconds(0.2);
        EXPECT_FALSE(enemy->activeSelf()) << scale;
    }
}

}  // namespace
}  // namespace VelmarGame
