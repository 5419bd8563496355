// Which bodies sleep together: bodies at rest that touch sleep as one once all of them
// are still, a piece turning in place beside them without touching does not keep them
// awake, and what comes to touch them, or travels into them, wakes them.
#include <gtest/gtest.h>

#include "physics/physics_test_util.h"

namespace velmar {
namespace {

using namespace phystest;

struct Pile {
    World world;
    Rigidbody* bottom = nullptr;
    Rigidbody* top = nullptr;
    Rigidbody* spinner = nullptr;  // beside the pile, its bounds overlapping the pile's

    Pile() {
        ground(world);
        bottom = box(world, "Bottom", {0, 0.5f, 0}, Vec3(1), 200)->getComponent<Rigidbody>();
        top = box(world, "Top", {0, 1.5f, 0}, Vec3(1), 200)->getComponent<Rigidbody>();
        // A flat tile 3 cm from the pile: turned a quarter round, its corners' box
        // reaches well into the pile's, its faces never touch it.
        spinner = box(world, "Spinner", {0.9f, 0.1f, 0}, {0.5f, 0.2f, 0.5f})
                      ->getComponent<Rigidbody>();
    }
    void spinFor(int count) {
        for (int i = 0; i < count; ++i) {
            spinner->setAngularVelocity({0, 3, 0});
            spinner->setVelocity({0, spinner->velocity().y, 0});
            steps(world, 1);
        }
    }
};

TEST(IslandsTest, APileSleepsBesideAPieceTurningInPlaceAndWakesWhenItIsTouched) {
    Pile pile;
    pile.spinFor(150);
    EXPECT_TRUE(pile.bottom->isSleeping());
    EXPECT_TRUE(pile.top->isSleeping());
    EXPECT_FALSE(pile.spinner->isSleeping());

    // The spinner is driven into the pile's bottom box: the whole pile wakes, and the
    // box holds it off instead of letting it in.
    for (int i = 0; i < 50; ++i) {
        pile.spinner->setVelocity({-1, pile.spinner->velocity().y, 0});
        steps(pile.world, 1);
    }
    EXPECT_FALSE(pile.bottom->isSleeping());
    EXPECT_FALSE(pile.top->isSleeping());
    EXPECT_GT(pile.spinner->gameObject().transform().position().x,
              pile.bottom->gameObject().transform().position().x + 0.6f);
}

TEST(IslandsTest, ABodyTravellingIntoASleepingPileMeetsItAwake) {
    Pile pile;
    pile.spinFor(150);
    ASSERT_TRUE(pile.bottom->isSleeping());
    // Over a metre a step, more than the pile's bottom box is wide: it must not pass
    // through, and it hands the box the push it brings.
    Rigidbody* shot = box(pile.world, "Shot", {-3, 0.5f, 0}, Vec3(0.4f), 50)
                          ->getComponent<Rigidbody>();
    shot->setVelocity({60, 0, 0});
    steps(pile.world, 10);
    EXPECT_FALSE(pile.bottom->isSleeping());
    EXPECT_LT(shot->gameObject().transform().position().x,
              pile.bottom->gameObject().transform().position().x);  // still in front of it
    EXPECT_GT(pile.bottom->velocity().x + pile.bottom->gameObject().transform().position().x,
              0.2f);
}

}  // namespace
}  // namespace velmar
