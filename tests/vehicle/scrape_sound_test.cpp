// ScrapeSound on real physics: a car driving on its wheels never scrapes; flipped onto
// its roof and sliding, it does, louder and higher the faster it slides, and the scrape
// dies away when it comes to rest; paused, nothing slides.
#include "platform/vehicle/scrape_sound.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/core/math.h"
#include "vehicle/car_rig.h"

namespace velmar {
namespace {

using test::CarRig;

struct ScrapeRig : CarRig {
    AudioClip grind{"grind", std::vector<float>(AudioClip::kSampleRate, 0.3f)};
    AudioSource* source = nullptr;
    ScrapeSound* scrape = nullptr;
    ScrapeRig() {
        source = world.createObject("Scrape", car)->addComponent<AudioSource>();
        source->setClip(&grind);
        scrape = car->addComponent<ScrapeSound>();
        scrape->source = source;
    }
    // The car on its roof, just above the ground, sliding ahead at `speed`.
    void flip(float speed) {
        car->transform().setPosition({0, 0.305f, 0});
        car->transform().setRotation(glm::angleAxis(glm::pi<float>(), Vec3(0, 0, 1)));
        chassis->setVelocity({0, 0, speed});
        chassis->setAngularVelocity(Vec3(0));
    }
};

TEST(ScrapeSoundTest, DrivingOnTheWheelsNeverScrapes) {
    ScrapeRig rig;
    rig.hold("Up");
    for (int frame = 0; frame < 240; ++frame) {
        rig.run(1);
        ASSERT_FALSE(rig.source->isPlaying()) << "frame " << frame << ", speed " << rig.speed();
    }
    EXPECT_GT(rig.speed(), 8);
    EXPECT_EQ(rig.scrape->slideSpeed(), 0) << "the body touches nothing";
}

TEST(ScrapeSoundTest, ASlidingBodyScrapesByHowFastItSlidesAndFallsSilentAtRest) {
    struct Case {
        float speed;
        bool heard;
    };
    float lastLevel = 0;
    float lastPitch = 0;
    for (const Case& c : {Case{1.0f, false}, Case{6, true}, Case{14, true}}) {
        SCOPED_TRACE(c.speed);
        ScrapeRig rig;
        rig.run(2);
        rig.flip(c.speed);
        rig.run(10);
        EXPECT_EQ(rig.source->isPlaying(), c.heard) << "slide " << rig.scrape->slideSpeed();
        if (!c.heard) continue;
        EXPECT_GT(rig.scrape->slideSpeed(), 1.5f);
        EXPECT_LE(rig.scrape->slideSpeed(), c.speed + 0.5f);
        EXPECT_GT(rig.source->gain(), lastLevel) << "faster is louder";
        EXPECT_GT(rig.source->pitch(), lastPitch) << "and harsher";
        EXPECT_TRUE(rig.source->loop());
        lastLevel = rig.source->gain();
        lastPitch = rig.source->pitch();

        // Friction brings it to rest on its roof: the scrape dies away and stops.
        for (int frame = 0; frame < 600 && rig.source->isPlaying(); ++frame) rig.run(1);
        EXPECT_FALSE(rig.source->isPlaying()) << "slide " << rig.scrape->slideSpeed();
        EXPECT_LT(rig.scrape->slideSpeed(), 1.5f);
    }
}

TEST(ScrapeSoundTest, PausedNothingSlides) {
    ScrapeRig rig;
    rig.run(2);
    rig.flip(12);
    rig.run(10);
    ASSERT_TRUE(rig.source->isPlaying());
    rig.world.time().setScale(0);
    rig.run(60);
    EXPECT_FALSE(rig.source->isPlaying());
    rig.world.time().setScale(1);
}

}  // namespace
}  // namespace velmar
