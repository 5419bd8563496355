// The car's contact logic in every mode: camera zones and keys, the stunt damage
// counter and wreck, free-mode panel hits and the level's end, one-way pieces, and the
// crash-sound cooldown that collisions and zones share.
#include <gtest/gtest.h>

#include "crash/crash_world.h"
#include "crash/mode_fakes.h"
#include "platform/app/log.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio.h"
#include "platform/vcam/virtual_camera.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

using namespace crashtest;

// Fills in only the other object, so a test can call onCollisionEnter itself with no physics
// contact behind it. Nothing here carries an impact speed; tests that need one set the velocity of
// the car's body first.
velmar::Collision hitBy(GameObject* other) {
    velmar::Collision c;
    c.gameObject = other;
    return c;
}

// ---- crash mode: camera zones ---------------------------------------------------------

TEST(ContactZones, CameraZonesSwitchBetweenCinematicAndDrivingViews) {
    // Global values outlive a test, so they are cleared before anything else. The mode has to be
    // set after the reset, which would wipe it, and before the scene is built.
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Crash;
    CrashWorld s;
    // The hand-over to the driving view comes 4.5 s after the car starts, so 5 s leaves about half
    // a second to spare.
    s.untilReal(5);  // past the intro: driving view
    CarRig& car = s.car();
    ASSERT_FALSE(s.cinematic->activeSelf());
    Vec3 at = car.root->transform().position();

    // The zone is centred on the standing car, so the two overlap without the car having to drive
    // in.
    GameObject* withShot = s.zone("ZoneA", "VCamTrigger", at);
    GameObject* shot = s.world.createObject("ZoneShot", withShot);
    // Off at first, so finding it active later proves that the zone switched it on.
    shot->setActive(false);
    auto* vcam = shot->addComponent<velmar::VirtualCamera>();
    s.frames(3);
    EXPECT_TRUE(s.cinematic->activeSelf());
    EXPECT_FALSE(s.mainCam->enabled());
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_EQ(vcam->lookAt().get(), car.root);
    // Child 1 is the car's second shot. It must stay off while the zone brings a shot of its own;
    // the last part of this test covers the zone that has none.
    EXPECT_FALSE(car.vCams->child(1)->activeSelf());

    // The first zone goes away before the second appears in the same place, so that the switch
    // back can only come from the new one.
    withShot->setActive(false);
    s.zone("ZoneB", "MainCamTrigger", at);
    s.frames(3);
    EXPECT_FALSE(s.cinematic->activeSelf());
    EXPECT_TRUE(s.mainCam->enabled());

    s.zone("ZoneC", "VCamTrigger", at);  // no children: the car's own second shot
    s.frames(3);
    EXPECT_TRUE(s.cinematic->activeSelf());
    EXPECT_TRUE(car.vCams->child(1)->activeSelf());
}

TEST(ContactZones, KeyIsCountedThenTreatedAsAnOrdinaryZone) {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Free;
    SceneOptions options;
    // Without a manager the car is left active from the start, and the fake free mode added below
    // takes the manager's place.
    options.withManager = false;
    options.carCount = 1;
    CrashWorld s(options);
    auto* freeMode = s.world.createObject("FreeMode")->addComponent<FakeFreeMode>();
    s.frames(2);
    CarRig& car = s.car();
    // The contact step takes the car's speed as the deformation value, so a speed of 3 should end
    // above the 2.5 checked below, with some room for the car slowing on the way.
    car.body->setVelocity({0, 0, 3});
    GameObject* key = s.zone("Key", "Key", car.root->transform().position());
    ASSERT_TRUE(s.runUntil([&] { return !key->activeSelf(); }, 10));
    EXPECT_EQ(freeMode->keys, 1);
    EXPECT_GT(car.controller->deformationRandomness, 2.5f) << "the contact step ran";
}

// ---- stunt mode -----------------------------------------------------------------------

class StuntContacts : public ::testing::Test {
protected:
    // Builds the one-car scene, adds the stunt manager and stunt car around it, then runs two
    // frames so that the components have started before a test reports its first contact.
    void SetUp() override {
        resetGlobalValues();
        GlobalValues::selectedMode = GameModes::Stunt;
        SceneOptions options;
        options.withManager = false;
        options.carCount = 1;
        s = std::make_unique<CrashWorld>(options);
        velmar::World& w = s->world;
        GameObject* canvasObject = w.createObject("StuntDriveCanvas");
        auto* canvas = canvasObject->addComponent<velmar::Canvas>();
        manager = w.createObject("StuntManager")->addComponent<FakeStuntManager>();
        manager->canvas = canvas;
        CarRig& car = s->car();
        stunt = car.root->addComponent<FakeStuntCar>();
        stunt->smoke = w.createObject("Smoke", car.root);
        stunt->fire = w.createObject("Fire", car.root);
        stunt->crashCam = w.createObject("CrashCam", car.root);
        // All three start off, so a test that finds one active knows that a contact turned it on.
        for (auto& h : {stunt->smoke, stunt->fire, stunt->crashCam}) h->setActive(false);
        // The three walls lie 50 to 70 units below the car and there is no gravity, so physics
        // brings no contact of its own. They count only when a test passes one to hit().
        road = s->wall("Road", "Default", {0, -50, 0});
        hurdle = s->wall("Ramp", "Hurdles", {0, -60, 0});
        crasher = s->wall("Crusher", "Crasher", {0, -70, 0});
        s->frames(2);
    }
    Player& player() { return *s->car().player; }
    void hit(GameObject* other) { player().onCollisionEnter(hitBy(other)); }
    // The state that both ways of wrecking share: a hurdle taking the last point and a Crasher
    // reaching zero. The end shot is left to the tests, because the first way detaches it and the
    // second keeps it on the car.
    void expectWrecked() {
        CarRig& car = s->car();
        EXPECT_TRUE(player().isPlayerCollided);
        EXPECT_TRUE(stunt->fire->activeSelf());
        EXPECT_FALSE(stunt->smoke->activeSelf());
        EXPECT_TRUE(stunt->crashCam->activeSelf());
        EXPECT_FALSE(car.controller->enabled());
        EXPECT_FLOAT_EQ(car.body->drag(), 10);
        EXPECT_FALSE(manager->canvas->enabled());
    }

    // Held by pointer because the scene may be built only after SetUp has reset the global values
    // and chosen the mode.
    std::unique_ptr<CrashWorld> s;
    // These plain pointers refer to objects owned by the scene's world, so they are valid only as
    // long as `s` is.
    FakeStuntManager* manager = nullptr;
    FakeStuntCar* stunt = nullptr;
    GameObject *road = nullptr, *hurdle = nullptr, *crasher = nullptr;
};

TEST_F(StuntContacts, HurdleCostsOnePointPerVisitAndSmokesAtFour) {
    // The counter starts at 5. The first hurdle contact takes it to 4, and the second changes
    // nothing because no road contact lies between them.
    hit(road);
    hit(hurdle);
    hit(hurdle);
    EXPECT_EQ(stunt->damage, 4);
    EXPECT_TRUE(stunt->smoke->activeSelf());
    EXPECT_FALSE(stunt->fire->activeSelf());
    EXPECT_FALSE(player().isPlayerCollided);
    hit(road);
    hit(hurdle);
    EXPECT_EQ(stunt->damage, 3) << "touching the road again makes the next hurdle count";
}

TEST_F(StuntContacts, LastPointWrecksTheCarAndTheRevivePromptFollowsInGameTime) {
    // With one point left, the next hurdle that counts is the last. The road contact before it
    // makes sure that it does count.
    stunt->damage = 1;
    // Fetched before the hits, since the wreck takes the shot off the car and child(2) could no
    // longer find it.
    GameObject* endShot = s->car().vCams->child(2);
    hit(road);
    hit(hurdle);
    EXPECT_EQ(stunt->damage, 0);
    expectWrecked();
    EXPECT_EQ(endShot->parent(), nullptr) << "the end shot stays behind";
    EXPECT_TRUE(endShot->activeSelf());

    s->world.time().setScale(0.5f);  // the 8 s are game time: 16 s of real time here
    const double t0 = s->world.time().realTime();
    // At half speed 15.8 s of real time is 7.9 s of game time, just short of the 8 s wait; 16.2 s
    // is 8.1 s, just past it.
    s->untilReal(t0 + 15.8);
    EXPECT_EQ(manager->crashCars, 0);
    s->untilReal(t0 + 16.2);
    EXPECT_EQ(manager->crashCars, 1);
}

TEST_F(StuntContacts, CrasherHalvesTheCounterAndWrecksAtZero) {
    // Integer halving from 5 gives 5 / 2 = 2, 2 / 2 = 1 and 1 / 2 = 0. Unlike hurdles, repeated
    // Crasher contacts all count without touching the road in between.
    const int expected[] = {2, 1, 0};
    for (int after : expected) {
        hit(crasher);
        EXPECT_EQ(stunt->damage, after);
    }
    expectWrecked();
    GameObject* endShot = s->car().vCams->child(2);
    ASSERT_NE(endShot, nullptr) << "a Crasher wreck keeps the end shot on the car";
    EXPECT_TRUE(endShot->activeSelf());

    hit(crasher);  // after the wreck: the wreck steps run again
    EXPECT_EQ(stunt->damage, 0);
    // Each wreck starts its own 8 s wait. Both began at the same game time, so by 8.1 s both
    // prompts have been counted.
    s->untilGame(s->world.time().gameTime() + 8.1);
    EXPECT_EQ(manager->crashCars, 2);
}

TEST_F(StuntContacts, CrasherRoundsTowardsZeroAndOnlyWrecksInStuntMode) {
    // -1 / 2 is 0 in C++ integer division; rounding down would leave the counter at -1.
    stunt->damage = -1;
    // Changed after set-up, so the stunt objects are all present and only the mode holds the wreck
    // back. The counter is still halved.
    GlobalValues::selectedMode = GameModes::Free;
    hit(crasher);
    EXPECT_EQ(stunt->damage, 0);
    EXPECT_FALSE(player().isPlayerCollided);
    EXPECT_FALSE(stunt->fire->activeSelf());
}

// ---- free mode ------------------------------------------------------------------------

class FreeContacts : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobalValues();
        GlobalValues::selectedMode = GameModes::Free;
        SceneOptions options;
        options.withManager = false;
        options.carCount = 1;
        s = std::make_unique<CrashWorld>(options);
        GameObject* canvasObject = s->world.createObject("FreeDriveCanvas");
        freeMode = s->world.createObject("FreeMode")->addComponent<FakeFreeMode>();
        freeMode->canvas = canvasObject->addComponent<velmar::Canvas>();
        freeMode->car = s->car().root;
        road = s->wall("Road", "Default", {0, -50, 0});
        s->frames(2);
    }
    Player& player() { return *s->car().player; }
    // A panel's isFirstHit stays true until it is hit, so the panels where it is false are the
    // ones hit so far. It reads carRigs[0] directly because car() is not const, and this scene has
    // a single car.
    int panelsHit() const {
        int n = 0;
        for (CarPart* p : s->carRigs[0].panels) n += p->isFirstHit ? 0 : 1;
        return n;
    }
    std::unique_ptr<CrashWorld> s;
    FakeFreeMode* freeMode = nullptr;
    GameObject* road = nullptr;
};

TEST_F(FreeContacts, ImpactOfSevenOrMoreHitsOnePanel) {
    struct Case {
        float speed;
        int panels;
    };
    // Both cases use the same car, so the slower one must come first: 6.99 leaves both panels
    // untouched, and the single panel counted after 7.0 then belongs to that impact alone.
    for (Case c : {Case{6.99f, 0}, Case{7.0f, 1}}) {
        SCOPED_TRACE(c.speed);
        for (CarPart* p : s->car().panels) ASSERT_TRUE(p->isFirstHit);
        s->car().body->setVelocity({0, 0, c.speed});
        player().onCollisionEnter(hitBy(road));
        EXPECT_EQ(panelsHit(), c.panels);
        EXPECT_FLOAT_EQ(s->car().controller->deformationRandomness, c.speed);
        EXPECT_EQ(freeMode->crashes, 0);
    }
}

TEST_F(FreeContacts, WithNoPanelLeftAHardImpactEndsTheLevel) {
    // Emptying the list stands for a car whose panels have all been used up, without having to hit
    // them one by one.
    player().bodyPartsList.clear();
    s->car().body->setVelocity({0, 0, 6.99f});
    player().onCollisionEnter(hitBy(road));
    EXPECT_EQ(freeMode->crashes, 0);
    EXPECT_TRUE(freeMode->canvas->enabled());

    s->car().body->setVelocity({0, 0, 7.0f});
    player().onCollisionEnter(hitBy(road));
    EXPECT_EQ(freeMode->crashes, 1);
    EXPECT_FALSE(freeMode->canvas->enabled());
}

TEST_F(FreeContacts, OneWayPiecesDropOnePerContactUntilNoneIsLeft) {
    GameObject* oneWay = s->wall("Gate", "OnlyPlayerColl", {0, -80, 0});
    CarRig& car = s->car();
    // Seven contacts match the seven entries of carParts: four wheels and three body pieces.
    // Pieces go in list order, so contact 0 drops the front left wheel and contact 4 the bumper.
    for (int contact = 0; contact < 7; ++contact) {
        SCOPED_TRACE(contact);
        const double t0 = s->world.time().gameTime();
        player().onCollisionEnter(hitBy(oneWay));
        EXPECT_TRUE(player().isPlayerCollided);
        EXPECT_EQ(player().partCount, contact + 1);
        GameObject* piece = car.parts[static_cast<std::size_t>(contact)];
        // Pieces are built without a collider, so a MeshCollider on one is the sign that it has
        // come off. The longest delay, 6 / 40 = 0.15 s, is 9 frames, well inside the limit of 20.
        ASSERT_TRUE(s->runUntil([&] { return piece->getComponent<velmar::MeshCollider>(); }, 20));
        // Piece n follows its contact after n / 40 s of game time: none for the first, 0.15 s for
        // the seventh. The clock moves in whole frames, hence the tolerance of one frame.
        EXPECT_NEAR(s->world.time().gameTime() - t0, contact / 40.0, kFrame + 1e-6);
        for (std::size_t later = static_cast<std::size_t>(contact) + 1; later < car.parts.size();
             ++later) {
            EXPECT_FALSE(car.parts[later]->getComponent<velmar::MeshCollider>()) << later;
        }
    }
    // Back to full volume, so that the drop measured below is the work of this last contact and
    // not of the seven before it.
    for (velmar::AudioSource* sound : car.sounds) sound->setVolume(1);
    player().onCollisionEnter(hitBy(oneWay));
    EXPECT_EQ(player().partCount, 7) << "every piece is off";
    s->untilReal(s->world.time().realTime() + 1);
    for (velmar::AudioSource* sound : car.sounds) EXPECT_LT(sound->volume(), 0.6f) << "still fades";
}

// ---- the crash sound ------------------------------------------------------------------

velmar::Collision hitAt(GameObject* other, float speed, Vec3 point) {
    velmar::Collision c = hitBy(other);
    c.relativeSpeed = speed;
    c.point = point;
    return c;
}

// One collision sounds once, through the manager of the mode that is loaded; the first
// hard hit sounds at once in every mode (the contact and free-mode steps share one
// cooldown, which only the step that plays takes), and a second hit within half a
// second of game time stays silent. A wreck rolling on touches again and again: those
// touches stay silent unless one is harder than the crash, and after a quiet half
// second even a light knock sounds again.
TEST(ContactCrashSound, TheFirstHitInEveryModeSoundsAtOnceAndTheCooldownHoldsTheNext) {
    struct Case {
        const char* what;
        int mode;
        const char* layer;  // what the car hits
    };
    for (const Case& c : {Case{"crash mode, a hurdle", GameModes::Crash, "Hurdles"},
                          Case{"crash mode, a wall", GameModes::Crash, "Default"},
                          Case{"stunt mode, a hurdle", GameModes::Stunt, "Hurdles"},
                          Case{"free mode, the road", GameModes::Free, "Default"}}) {
        SCOPED_TRACE(c.what);
        resetGlobalValues();
        GlobalValues::selectedMode = c.mode;
        SceneOptions options;
        options.withManager = c.mode == GameModes::Crash;
        options.carCount = 1;
        CrashWorld s(options);
        // Both other managers are there outside crash mode: only the mode's own may sound.
        FakeStuntManager* stunt = nullptr;
        FakeFreeMode* freeMode = nullptr;
        if (c.mode != GameModes::Crash) {
            stunt = s.world.createObject("StuntManager")->addComponent<FakeStuntManager>();
            if (c.mode == GameModes::Free)
                freeMode = s.world.createObject("FreeMode")->addComponent<FakeFreeMode>();
        }
        int crashPlays = 0;
        auto sounds = [&] {
            if (freeMode) return std::pair{freeMode->crashSounds, stunt->crashSounds};
            if (stunt) return std::pair{stunt->crashSounds, 0};
            return std::pair{crashPlays, 0};
        };
        auto countCrashPlays = [&] {
            crashPlays = 0;
            auto& audio =
                static_cast<velmar::NullAudio&>(s.world.extension<velmar::AudioSystem>().backend());
            for (const auto& r : audio.records())
                crashPlays +=
                    r.event == velmar::NullAudio::Event::Play && r.path == "Sounds/CrashSound";
        };
        GameObject* other = s.wall("Other", c.layer, {0, -50, 0});
        s.untilGame(1.0);
        Player& player = *s.car().player;

        struct Hit {
            double at;    // game time
            float speed;  // m/s
            int heard;    // crash sounds so far
            const char* why;
        };
        for (const Hit& hit : {Hit{1.0, 25, 1, "in the frame of the hit, once"},
                               Hit{1.4, 25, 1, "0.4 s later: the cooldown holds it"},
                               Hit{1.55, 25, 1, "rolling on, no harder than the crash"},
                               Hit{1.7, 24, 1, "still rolling"},
                               Hit{1.9, 30, 2, "a harder hit while rolling sounds"},
                               Hit{2.2, 12, 2, "the cooldown again"}, Hit{2.6, 12, 2, "rolling on"},
                               Hit{3.2, 3, 3, "after a quiet half second, a knock sounds"}}) {
            SCOPED_TRACE(hit.why);
            s.untilGame(hit.at);
            player.onCollisionEnter(hitAt(other, hit.speed, {1, 0, 2}));
            countCrashPlays();
            EXPECT_EQ(sounds(), std::pair(hit.heard, 0)) << "at " << hit.at;
        }
        if (stunt) {
            EXPECT_FLOAT_EQ((freeMode ? freeMode->lastImpact : stunt->lastImpact).speed, 3)
                << "the manager hears how hard the hit was";
        }
    }
}

// The crash manager's sound: the list's clip for the impact's speed, as loud as the hit
// was hard, heard from where it happened.
TEST(ContactCrashSound, CrashModePlaysTheClipAndLevelOfTheImpactWhereItHappened) {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Crash;
    CrashWorld s;
    GameObject* wall = s.wall("Wall", "Default", {0, -50, 0});
    s.untilGame(1.0);
    Player& player = *s.car().player;
    ASSERT_EQ(s.gm->crashAudioClips.size(), 2u);

    player.onCollisionEnter(hitAt(wall, 0.5f, {3, 1, 4}));
    ASSERT_TRUE(s.crashSound->isPlaying());
    EXPECT_EQ(s.crashSound->clip(), s.gm->crashAudioClips[0]) << "a touch: the lightest clip";
    const float touch = s.crashSound->gain();
    EXPECT_LT(touch, 0.3f);
    EXPECT_EQ(s.crashSound->transform().position(), Vec3(3, 1, 4));

    s.untilGame(2.0);
    player.onCollisionEnter(hitAt(wall, 40, {-2, 1, 9}));
    EXPECT_EQ(s.crashSound->clip(), s.gm->crashAudioClips[1]) << "a hard hit: the heaviest";
    EXPECT_FLOAT_EQ(s.crashSound->gain(), 1);
    EXPECT_FLOAT_EQ(s.crashSound->volume(), 1) << "the scene's volume is left alone";
    EXPECT_EQ(s.crashSound->transform().position(), Vec3(-2, 1, 9));
}

TEST(ContactCrashSound, CrashModeZonePlaysTheManagersCrashSound) {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Crash;
    CrashWorld s;
    s.untilGame(1.0);
    {
        velmar::log::Capture log;
        s.zone("Puddle", "Untagged", s.car().root->transform().position());
        ASSERT_TRUE(s.runUntil([&] { return s.crashSound->isPlaying(); }, 10));
        EXPECT_TRUE(log.contains("Layer Not Found"));
    }
    EXPECT_FALSE(s.gm->isGameFinish);
}

}  // namespace
}  // namespace VelmarGame
