// The car-selection screen: one camera change every two seconds at most, the buttons at
// the ends, the play sequence and a car that is not bought.
#include <gtest/gtest.h>

#include "garage/garage_fixture.h"
#include "state/global_values.h"

namespace VelmarGame {
namespace {

using namespace garagetest;

TEST(CarsSelectionCameras, AChangeWithinTwoSecondsIsDroppedAndTheButtonsStopAtTheEnds) {
    struct Press {
        double t;
        bool isLeft;
        int camera;
        bool leftUsable, rightUsable;
    };
    const Press presses[] = {
        {1.0, false, 0, false, true},  // inside two seconds of the screen's opening
        {2.1, false, 1, true, true},
        {3.6, false, 1, true, true},  // 1.5 s after the last change: dropped
        {4.2, false, 2, true, true},  // 2.1 s after it
        {6.4, false, 3, true, false},
        {8.6, false, 3, true, false},  // past the last camera: nowhere
        {10.8, true, 2, true, true},
        {13.0, true, 1, true, true},
        {15.2, true, 0, false, true},
    };
    GarageWorld w;
    Selection s = openSelection(w, {{"AllCars", 1}});
    w.frames(1);
    EXPECT_EQ(s.liveCamera(), 0);
    EXPECT_FALSE(s.left->interactable());
    EXPECT_TRUE(s.right->interactable());
    for (const Press& p : presses) {
        SCOPED_TRACE(p.t);
        w.until(p.t);
        s.manager->ChangeVCam(p.isLeft);
        EXPECT_EQ(s.manager->carCounter, p.camera);
        EXPECT_EQ(s.liveCamera(), p.camera);
        EXPECT_EQ(s.left->interactable(), p.leftUsable);
        EXPECT_EQ(s.right->interactable(), p.rightUsable);
        EXPECT_EQ(s.specs.name->text(), "Car" + std::to_string(p.camera));
    }
}

TEST(CarsSelectionPlay, StoresTheCarAtOnceAndOpensTheLevelSelectionAfterTheWait) {
    GarageWorld w;
    Selection s = openSelection(w, {{"1UnlockCar", 1}});
    w.frames(1);
    w.until(2.1);
    s.manager->ChangeVCam(false);
    ASSERT_EQ(s.manager->carCounter, 1);
    EXPECT_TRUE(s.play->interactable());
    EXPECT_FALSE(s.note->activeSelf());
    s.manager->Play();
    EXPECT_EQ(GlobalValues::selectedCar, 1) << "before the wait";
    const double played = w.now();
    w.untilReal(played + 0.1);
    EXPECT_EQ(w.scene(), "");
    w.untilReal(played + 0.17);
    EXPECT_EQ(w.scene(), "LevelSelection");
}

TEST(CarsSelectionPlay, ACarNotBoughtIsNotPlayed) {
    GarageWorld w;
    Selection s = openSelection(w, {{"2UnlockCar", 2}});
    w.frames(1);
    w.until(2.1);
    s.manager->ChangeVCam(false);
    EXPECT_FALSE(s.play->interactable());
    EXPECT_TRUE(s.note->activeSelf());
    GlobalValues::selectedCar = 0;
    s.manager->Play();
    w.untilReal(w.now() + 0.5);
    EXPECT_EQ(GlobalValues::selectedCar, 0);
    EXPECT_EQ(w.scene(), "");
    // Car 0 is everyone's.
    w.until(4.2);
    s.manager->ChangeVCam(true);
    EXPECT_TRUE(s.play->interactable());
    EXPECT_FALSE(s.note->activeSelf());
}

}  // namespace
}  // namespace VelmarGame
