// The rating bars: what car 0 and the last car show, the draw per bar, the label
// counting on from the number it shows, the name clamped to the list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "garage/garage_fixture.h"
#include "platform/app/log.h"
#include "platform/ui/image.h"

namespace VelmarGame {
namespace {

using namespace garagetest;

// The number a label shows once its count has run.
int shown(const velmar::Text* label) {
    const std::string& t = label->text();
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(t.back(), '%') << t;
    return std::stoi(t.substr(0, t.size() - 1));
}

SpecsPanel openSpecs(GarageWorld& w, int cars) {
    auto scope = w.build();
    return makeSpecs(w, cars);
}

TEST(SpecsBars, CarZeroAtSetUpAndTheLastCarShowTheirRanges) {
    struct Case {
        const char* what;
        int cars, car;
        float fillLo, fillHi;
        int labelLo, labelHi;
    };
    const Case cases[] = {
        // d from cars to cars + 4, drawn per bar: fill 1/d, label floor(1.7/d * 100).
        {"ten cars, car 0", 10, 0, 1.0f / 14, 1.0f / 10, 12, 17},
        {"four cars, car 0", 4, 0, 1.0f / 8, 1.0f / 4, 21, 42},
        // The last car has d = cars + 1 on every bar.
        {"ten cars, the last", 10, 9, 10.0f / 11, 10.0f / 11, 97, 97},
        // In single precision 4.7 / 5 comes out a hair under 0.94.
        {"four cars, the last", 4, 3, 4.0f / 5, 4.0f / 5, 93, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GarageWorld w;
        SpecsPanel p = openSpecs(w, c.cars);
        w.frames(1);  // set-up shows car 0
        if (c.car != 0) p.specs->SetValues(c.car);
        w.until(w.world.time().gameTime() + 0.35);
        EXPECT_EQ(p.name->text(), "Car" + std::to_string(c.car));
        for (std::size_t i = 0; i < p.bars.size(); ++i) {
            SCOPED_TRACE("bar " + std::to_string(i));
            const float fill = p.bars[i]->fillAmount();
            EXPECT_GE(fill, c.fillLo - 1e-6f);
            EXPECT_LE(fill, c.fillHi + 1e-6f);
            const int label = shown(p.labels[i]);
            EXPECT_GE(label, c.labelLo);
            EXPECT_LE(label, c.labelHi);
            // Bar and label come from the same draw.
            const float d = (static_cast<float>(c.car) + 1) / fill;
            EXPECT_EQ(label, static_cast<int>(std::floor((c.car + 1.7f) / std::round(d) * 100)));
        }
    }
}

TEST(SpecsBars, TheDrawIsPerBarSoBarsOfOneCarDiffer) {
    GarageWorld w;
    SpecsPanel p = openSpecs(w, 10);
    w.frames(1);
    // Five divisors for four bars each time: over a few changes two bars must differ.
    bool differed = false;
    for (int change = 0; change < 8 && !differed; ++change) {
        p.specs->SetValues(change % 3);
        w.until(w.world.time().gameTime() + 0.35);
        for (std::size_t i = 1; i < p.bars.size(); ++i) {
            differed = differed || p.bars[i]->fillAmount() != p.bars[0]->fillAmount();
        }
    }
    EXPECT_TRUE(differed);
}

TEST(SpecsBars, TheLabelCountsOnFromTheNumberItShows) {
    GarageWorld w;
    SpecsPanel p = openSpecs(w, 4);
    w.frames(1);
    w.until(0.4);
    p.labels[0]->setText("1%");
    p.specs->SetValues(3);  // the last car: 93 on every label
    // At once, before the count's first step: the number alone.
    EXPECT_EQ(p.labels[0]->text(), "93");
    const double changed = w.world.time().gameTime();
    w.frames(1);
    const int early = shown(p.labels[0]);
    EXPECT_GE(early, 1);
    EXPECT_LT(early, 93) << "counting up from 1, not jumping";
    w.until(changed + 0.15);
    const int mid = shown(p.labels[0]);
    EXPECT_GT(mid, early);
    EXPECT_LT(mid, 93);
    w.until(changed + 0.35);
    EXPECT_EQ(p.labels[0]->text(), "93%");
    EXPECT_FLOAT_EQ(p.bars[0]->fillAmount(), 0.8f);
}

TEST(SpecsBars, HandleSpecsStepsItsOwnCounterAndTheNameStaysInTheList) {
    struct Step {
        const char* button;
        int counter;
        const char* name;
    };
    const Step steps[] = {
        {"left", -1, "Car0"}, {"left", -2, "Car0"}, {"right", -1, "Car0"}, {"next", 0, "Car0"},
        {"right", 1, "Car1"}, {"right", 2, "Car2"}, {"right", 3, "Car3"}, {"right", 4, "Car3"},
        {"Left", 5, "Car3"},  // only "left" exactly goes back
    };
    GarageWorld w;
    SpecsPanel p = openSpecs(w, 4);
    w.frames(1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.counter);
        p.specs->HandleSpecs(s.button);
        EXPECT_EQ(p.specs->carCounter, s.counter);
        EXPECT_EQ(p.name->text(), s.name);
        w.until(w.world.time().gameTime() + 0.35);
        for (velmar::Text* label : p.labels) EXPECT_EQ(label->text().back(), '%');
    }
}

TEST(SpecsBars, ACarCountThatIsNoCountLeavesTheBarsAlone) {
    for (int cars : {0, -3, Specs::kMaxCars + 1}) {
        SCOPED_TRACE(cars);
        GarageWorld w;
        SpecsPanel p = openSpecs(w, 4);
        p.specs->totalCars = cars;
        velmar::log::Capture log;
        w.frames(20);
        EXPECT_EQ(log.count("error"), 1) << log.text();
        EXPECT_EQ(p.name->text(), "Car0");
        EXPECT_EQ(p.labels[0]->text(), "0%");
        EXPECT_EQ(p.bars[0]->fillAmount(), 0.0f);
    }
}

}  // namespace
}  // namespace VelmarGame
