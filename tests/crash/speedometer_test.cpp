// The driving display's speed read-out: whole km/h, ahead or in reverse, of the level's
// car unless the scene names one.
#include "crash/speedometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crash/crash_world.h"
#include "platform/ui/text.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

using namespace crashtest;

TEST(SpeedometerTest, MetresPerSecondBecomeWholeKilometresPerHour) {
    struct Case {
        float metresPerSecond;
        int shown;
    };
    const Case cases[] = {
        {0, 0}, {10, 36}, {-5, 18}, {0.14f, 1}, {0.13f, 0}, {55.6f, 200}, {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metresPerSecond);
        EXPECT_EQ(Speedometer::kilometresPerHour(c.metresPerSecond), c.shown);
    }
}

TEST(SpeedometerTest, ShowsTheLevelsCarOrTheOneItIsGiven) {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Crash;
    GlobalValues::selectedCar = 1;
    CrashWorld s;
    auto* label = s.world.createObject("Speed")->addComponent<velmar::Text>();
    auto* meter = label->gameObject().addComponent<Speedometer>();
    meter->label = label;
    s.frames(2);
    s.car().body->setVelocity(s.car().root->transform().forward() * 10.0f);
    s.frames(2);
    EXPECT_EQ(label->text(), "36") << "the car set-up chose";

    CarRig& other = s.carRigs[0];
    other.root->setActive(true);
    s.frames(1);
    meter->car = other.controller;
    other.body->setVelocity(-other.root->transform().forward() * 5.0f);
    s.frames(2);
    EXPECT_EQ(label->text(), "18") << "the car named, in reverse";
}

}  // namespace
}  // namespace VelmarGame
