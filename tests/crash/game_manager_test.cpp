// The crash level manager: set-up and easing, the nitro meter, the intro hand-over and
// the end of an attempt (slow motion, closing waits, result scene or change-car panel).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <cmath>
#include <string>
#include <thread>

#include "crash/crash_world.h"
#include "platform/app/log.h"
#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

using namespace crashtest;

// Call this before building the scene and before choosing a level, car or hit count, because the
// reset clears those choices as well.
void crashMode() {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Crash;
}

// ---- set-up ---------------------------------------------------------------------------

TEST(GameManagerSetUp, ActivatesEnvironmentLevelAndCarChosenInTheGameState) {
    crashMode();
    GlobalValues::selectedLevel = 12;
    GlobalValues::selectedCar = 1;
    // Deliberately left over from an earlier win, so that the last check can see it being cleared.
    GlobalValues::isWinner = true;
    SceneOptions options;
    // Index 12 needs thirteen levels. It is the last one, so its start point lies furthest from
    // those of the others.
    options.levelTypes.assign(13, "wall");
    options.envCount = 5;
    options.startYaw = 90;
    CrashWorld s(options);

    for (int e = 0; e < 5; ++e) {
        EXPECT_EQ(s.envs->child(static_cast<std::size_t>(e))->activeSelf(), e == 2) << e;
    }
    for (int l = 0; l < 13; ++l) EXPECT_EQ(s.level(l)->activeSelf(), l == 12) << l;
    EXPECT_FALSE(s.carRigs[0].root->activeSelf());
    CarRig& car = s.carRigs[1];
    ASSERT_TRUE(car.root->activeSelf());
    EXPECT_EQ(s.gm->currentPlayer.get(), car.player);
    EXPECT_EQ(s.gm->currentLvl.get(), s.level(12));
    EXPECT_EQ(s.gm->hurdle.get(), s.level(12)->findChild("Hurdles"));
    EXPECT_EQ(s.gm->fireworks.get(), s.level(12)->find("Fireworks/Burst"));
    EXPECT_EQ(s.gm->lvlVCamTriggers.get(), s.level(12)->findChild("LvlVCamsTriggers"));
    EXPECT_EQ(s.gm->_motionBlur.get(), s.blur);
    EXPECT_EQ(GameManager::Instance.get(), s.gm);
    const velmar::Transform& start = s.level(12)->findChild("PlayerStartPoint")->transform();
    EXPECT_NEAR(glm::length(car.root->transform().position() - start.position()), 0, 1e-4f);
    EXPECT_GT(start.position().x, 20) << "level 12's start point is its own";
    // A yaw of 90 degrees turns forward from +z to +x, so x should be 1. An unrotated car would
    // give 0.
    Vec3 forward = car.root->transform().forward();
    EXPECT_NEAR(forward.x, 1, 1e-4f) << "placed with the start point's rotation";

    s.frames(1);
    EXPECT_FALSE(GlobalValues::isWinner) << "a started level is not won yet";
}

TEST(GameManagerSetUp, EasingLowersHurdlesAndNeutralisesChainsAndBarriers) {
    struct Case {
        bool easy;
        int hits;
        const char* type;
        float drop;
        bool neutral;  // "Hurdle"-tagged objects moved to the default layer
    };
    // The drop is hits / 30, and only with easing on: 1 hit gives 0.033, 2 give 0.067 and 3 give
    // 0.1. Three hits with easing off change nothing. Neutral blocks appear for the barrier at 2
    // hits and the chain at 3, while one hit is too few for a chain and a wall keeps its layer
    // even at 3.
    const Case cases[] = {
        {false, 3, "chain", 0, false},        {true, 0, "chain", 0, false},
        {true, 1, "chain", 1.0f / 30, false}, {true, 2, "barrier", 2.0f / 30, true},
        {true, 3, "chain", 0.1f, true},       {true, 3, "wall", 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " hits " + std::to_string(c.hits) +
                     (c.easy ? " easy" : ""));
        // Every case starts from cleared values and builds its own scene. The level, easing flag
        // and hit count must be set before CrashWorld is made, since set-up reads them during
        // construction.
        crashMode();
        // Level 1 is the one being played, so level 0 stays inactive and serves as the untouched
        // comparison.
        GlobalValues::selectedLevel = 1;
        GlobalValues::isMakeHurdleEasy = c.easy;
        GlobalValues::hitCount = c.hits;
        SceneOptions options;
        options.levelTypes = {"wall", c.type};
        CrashWorld s(options);
        const int hurdles = s.layer("Hurdles");
        EXPECT_NEAR(s.level(1)->findChild("Hurdles")->transform().position().y, -c.drop, 1e-5f);
        EXPECT_EQ(s.hurdleBlock(1)->layer(), c.neutral ? 0 : hurdles);
        EXPECT_EQ(s.hurdleBlock(0)->layer(), hurdles) << "inactive levels are left alone";
    }
}

TEST(GameManagerControls, ChangeCarStepsAndWrapsToTheFirstCar) {
    crashMode();
    SceneOptions options;
    options.carCount = 3;
    CrashWorld s(options);
    s.gm->ChangeCar();
    EXPECT_EQ(GlobalValues::selectedCar, 1);
    // Jumps to the last of the three cars, index 2, where the next step has to wrap to 0 and not
    // go on to 3.
    GlobalValues::selectedCar = 2;
    s.gm->ChangeCar();
    EXPECT_EQ(GlobalValues::selectedCar, 0);
}

TEST(GameManagerControls, TimeScaleGoesBackToOneWhenTheManagerIsDisabled) {
    crashMode();
    CrashWorld s;
    // A value other than 1, so that the return to normal speed can be seen.
    s.gm->HandleTimescale(0.25f);
    EXPECT_FLOAT_EQ(s.world.time().timeScale(), 0.25f);
    s.gm->setEnabled(false);
    EXPECT_FLOAT_EQ(s.world.time().timeScale(), 1);
}

// ---- nitro meter ----------------------------------------------------------------------

TEST(GameManagerNitro, MeterDrainsInTwoSecondsOfGameTimeThenNitroStops) {
    crashMode();
    CrashWorld s;
    s.frames(2);
    s.gm->HandleTimescale(0.5f);  // game time runs at half speed: the meter lasts 4 real s
    s.gm->HandleNos(true);
    EXPECT_TRUE(s.gm->isApplyingNos);
    EXPECT_TRUE(s.car().nosEffect->activeSelf());
    s.car().body->setVelocity(Vec3(0));  // stay clear of the hurdle while the meter drains
    double t0 = s.world.time().realTime();
    s.untilReal(t0 + 2);
    // Two real seconds at half speed are one game second, half of the two the meter lasts. One
    // frame drains about 0.004, so the tolerance of 0.02 allows for a few frames.
    EXPECT_NEAR(s.meter->fillAmount(), 0.5f, 0.02f);
    EXPECT_TRUE(s.nosBtn->interactable());
    // 4.1 real seconds are 2.05 game seconds, just past empty. The exact comparison with 0 also
    // shows that the meter does not go below it.
    s.untilReal(t0 + 4.1);
    EXPECT_EQ(s.meter->fillAmount(), 0);
    EXPECT_FALSE(s.nosBtn->interactable());
    EXPECT_FALSE(s.gm->isApplyingNos);
    EXPECT_FALSE(s.car().nosEffect->activeSelf());
    EXPECT_FALSE(s.car().trails->activeSelf());
}

TEST(GameManagerNitro, EmptyMeterRefusesNitroUntilABottleRefillsIt) {
    crashMode();
    CrashWorld s;
    s.frames(2);
    // Emptied by hand, so the refusal is tested without first draining the meter. The attempt
    // itself is what disables the button.
    s.meter->setFillAmount(0);
    s.gm->HandleNos(true);
    EXPECT_FALSE(s.nosBtn->interactable());
    EXPECT_FALSE(s.gm->isApplyingNos);
    EXPECT_FALSE(s.car().nosEffect->activeSelf());

    // Half a unit ahead of the car: near enough to overlap at once, yet far enough to show that
    // the effect plays at the bottle and not at the car.
    Vec3 at = s.car().root->transform().position() + Vec3(0, 0, 0.5f);
    GameObject* bottle = s.zone("Bottle", "NosBottle", at);
    ASSERT_TRUE(s.runUntil([&] { return !bottle->activeSelf(); }, 10));
    EXPECT_TRUE(s.nosBtn->interactable());
    EXPECT_EQ(s.meter->fillAmount(), 1);
    EXPECT_TRUE(s.nosSound->isPlaying());
    EXPECT_TRUE(s.nosFx->isPlaying());
    EXPECT_NEAR(glm::length(s.nosFx->transform().position() - at), 0, 1e-4f);

    // The same call that was refused above now works, so the refill has really lifted the refusal.
    s.gm->HandleNos(true);
    EXPECT_TRUE(s.gm->isApplyingNos);
}

TEST(GameManagerNitro, NoNitroOnceTheAttemptHasEnded) {
    crashMode();
    CrashWorld s;
    s.frames(2);
    // The meter is still full here, so the refusal can only come from the attempt being over.
    s.gm->OnPlayerHit(true);
    s.gm->HandleNos(true);
    EXPECT_FALSE(s.gm->isApplyingNos);
    EXPECT_FALSE(s.nosBtn->interactable());
    EXPECT_FALSE(s.car().nosEffect->activeSelf());
}

// ---- intro ----------------------------------------------------------------------------

TEST(GameManagerIntro, CarShotsThenDrivingCameraAndControls) {
    crashMode();
    CrashWorld s;
    // The cinematic view is put in place by hand so that the hand-over has something to undo: this
    // camera on and the main one off.
    s.cinematic->setActive(true);
    s.mainCam->setEnabled(false);
    GameObject* shotA = s.car().vCams->child(0);
    GameObject* shotB = s.car().vCams->child(1);
    s.frames(1);  // the car starts here
    // Read after the first frame because the intro's waits count from the car's start, not from
    // the building of the scene.
    const double t0 = s.world.time().realTime();
    // Waits end on whole frames, so each change is checked two frames before and two frames after
    // it is due.
    const double margin = 2 * kFrame;

    // The stages add up: the first shot lasts 0.5 s, the second 2 s more, to 2.5, and the controls
    // come another 2 s later, at 4.5.
    s.untilReal(t0 + 0.5 - margin);
    EXPECT_TRUE(shotA->activeSelf());
    EXPECT_FALSE(shotB->activeSelf());
    s.untilReal(t0 + 0.5 + margin);
    EXPECT_FALSE(shotA->activeSelf());
    EXPECT_TRUE(shotB->activeSelf());

    s.untilReal(t0 + 2.5 - margin);
    EXPECT_TRUE(shotB->activeSelf());
    EXPECT_FALSE(s.mainCamView->activeSelf());
    s.untilReal(t0 + 2.5 + margin);
    EXPECT_FALSE(shotB->activeSelf());
    EXPECT_TRUE(s.mainCamView->activeSelf());

    s.untilReal(t0 + 4.5 - margin);
    EXPECT_FALSE(s.driveCanvas->enabled());
    EXPECT_TRUE(s.cinematic->activeSelf());
    s.untilReal(t0 + 4.5 + margin);
    EXPECT_TRUE(s.driveCanvas->enabled());
    EXPECT_FALSE(s.cinematic->activeSelf());
    EXPECT_TRUE(s.mainCam->enabled());
}

TEST(GameManagerIntro, AnAttemptEndedDuringTheIntroKeepsItsEndShotAndNoControls) {
    crashMode();
    CrashWorld s;
    s.frames(2);
    s.gm->OnPlayerHit(true);  // something hit the waiting car
    s.untilReal(5);
    EXPECT_FALSE(s.driveCanvas->enabled());
    EXPECT_TRUE(s.cinematic->activeSelf());
    EXPECT_FALSE(s.mainCam->enabled());
}

TEST(GameManagerIntro, CarWithoutShotsNeverStartsTheGame) {
    crashMode();
    SceneOptions options;
    options.carHasVCams = false;
    CrashWorld s(options);
    s.cinematic->setActive(true);
    // Well past the 4.5 s at which a car with shots would have handed over, so the game is not
    // merely late.
    s.untilReal(6);
    EXPECT_FALSE(s.driveCanvas->enabled());
    EXPECT_TRUE(s.cinematic->activeSelf());
    EXPECT_FALSE(s.mainCamView->activeSelf());
}

// ---- pause ----------------------------------------------------------------------------

TEST(GameManagerPause, HoldsTheLevelBehindThePanelAndResumeCarriesOn) {
    crashMode();
    CrashWorld s;
    s.untilReal(4.6);
    ASSERT_TRUE(s.driveCanvas->enabled());
    s.car().body->setVelocity({0, 0, 5});
    s.frames(2);

    s.gm->Pause();
    s.frames(1);
    EXPECT_TRUE(s.gm->isPaused());
    EXPECT_TRUE(s.pausePanel->activeSelf());
    EXPECT_EQ(s.world.time().timeScale(), 0);
    EXPECT_FALSE(s.pauseBtn->interactable());
    s.gm->HandleNos(true);
    EXPECT_FALSE(s.gm->isApplyingNos) << "no nitro behind the pause panel";
    EXPECT_FALSE(s.car().nosEffect->activeSelf());
    EXPECT_TRUE(s.nosBtn->interactable()) << "the meter is still full for later";
    const Vec3 held = s.car().root->transform().position();
    const double gameTime = s.world.time().gameTime();
    s.frames(120);
    EXPECT_EQ(s.car().root->transform().position(), held);
    EXPECT_EQ(s.world.time().gameTime(), gameTime);

    s.gm->Resume();
    s.frames(30);
    EXPECT_FALSE(s.gm->isPaused());
    EXPECT_FALSE(s.pausePanel->activeSelf());
    EXPECT_EQ(s.world.time().timeScale(), 1);
    EXPECT_TRUE(s.pauseBtn->interactable());
    EXPECT_GT(s.car().root->transform().position().z, held.z + 2) << "it drives on";
}

// Losing the window pauses, in the intro too (its shots run on in real time behind
// the panel); coming back leaves the choice to resume to the player.
TEST(GameManagerPause, LosingFocusPausesEvenInTheIntro) {
    crashMode();
    CrashWorld s;
    s.untilReal(1);
    velmar::input().setFocused(false);
    s.frames(1);
    ASSERT_TRUE(s.gm->isPaused());
    EXPECT_EQ(s.world.time().timeScale(), 0);
    velmar::input().setFocused(true);
    s.untilReal(5);
    EXPECT_TRUE(s.gm->isPaused());
    s.gm->Resume();
    EXPECT_EQ(s.world.time().timeScale(), 1);
}

TEST(GameManagerPause, NoPauseOnceTheAttemptEndedOrWhileAnotherPanelHoldsTheLevel) {
    struct Case {
        const char* name;
        std::function<void(CrashWorld&)> before;
        float scale;  // what the time scale stays at
    };
    const Case cases[] = {
        {"after the end", [](CrashWorld& s) { s.gm->OnPlayerHit(true); }, 0.1f},
        // The objective panel holds the level at time scale 0 until its button.
        {"held by the objective panel", [](CrashWorld& s) { s.world.time().setScale(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crashMode();
        CrashWorld s;
        s.untilReal(4.6);
        c.before(s);
        s.frames(1);
        EXPECT_FALSE(s.pauseBtn->interactable());
        s.gm->Pause();
        velmar::input().setFocused(false);
        s.frames(1);
        EXPECT_FALSE(s.gm->isPaused());
        EXPECT_FALSE(s.pausePanel->activeSelf());
        EXPECT_FLOAT_EQ(s.world.time().timeScale(), c.scale);
        s.gm->Resume();
        EXPECT_FLOAT_EQ(s.world.time().timeScale(), c.scale) << "a resume without a pause";
    }
}

// ---- the end of an attempt ------------------------------------------------------------

TEST(GameManagerEnding, HurdleHitLosesWithSlowMotionAndTheChangeCarPanel) {
    crashMode();
    SceneOptions options;
    options.levelTypes = {"wall", "wall"};
    CrashWorld s(options);
    s.frames(2);
    // The car's nose starts at z = 2 and the block's near face is at 29.5. Those 27.5 units take
    // about 1.8 s at 15 units per second, roughly 110 frames of the 300 allowed.
    s.car().body->setVelocity({0, 0, 15});
    ASSERT_TRUE(s.runUntil([&] { return s.gm->isGameFinish; }, 300))
        << "the car reached the hurdle";
    // Taken after the frame in which the hit fell, so it may be slightly late; the two-frame
    // margins below absorb that.
    const double hitAt = s.world.time().realTime();
    EXPECT_TRUE(s.gm->isPlayerHit);
    EXPECT_TRUE(s.mirror->activeSelf());
    EXPECT_FALSE(s.gm->fireworks->activeSelf());
    EXPECT_FALSE(s.gm->lvlVCamTriggers->activeSelf()) << "only chain levels keep their zones";
    // These two values are what the next attempt's set-up reads in order to lower the hurdles, so
    // a loss has to leave both behind.
    EXPECT_EQ(GlobalValues::hitCount, 1);
    EXPECT_TRUE(GlobalValues::isMakeHurdleEasy);
    EXPECT_TRUE(s.car().player->isPlayerCollided);
    EXPECT_TRUE(s.cinematic->activeSelf());
    EXPECT_FALSE(s.mainCam->enabled());
    EXPECT_FALSE(s.driveCanvas->enabled());

    // Later endings change nothing: the finish, or another call.
    s.gm->OnPlayerHit(false);
    // Placed right on the wrecked car, so the finish is certainly touched. The first ending must
    // stand: still one hit, and no fireworks.
    GameObject* finish = s.zone("Finish", "FinishArea", s.car().root->transform().position());
    s.frames(3);
    EXPECT_EQ(GlobalValues::hitCount, 1);
    EXPECT_FALSE(s.gm->fireworks->activeSelf());
    EXPECT_TRUE(finish->activeSelf());

    EXPECT_FLOAT_EQ(s.world.time().timeScale(), 0.1f);
    s.untilReal(hitAt + 2 - 2 * kFrame);
    EXPECT_FLOAT_EQ(s.world.time().timeScale(), 0.1f) << "slow motion lasts 2 s of real time";
    s.untilReal(hitAt + 2 + 2 * kFrame);
    EXPECT_FLOAT_EQ(s.world.time().timeScale(), 1);
    EXPECT_FALSE(GlobalValues::isWinner);

    // 2 s of slow motion plus the 7 s closing wait puts the panel 9 s after the hit, all in real
    // time.
    s.untilReal(hitAt + 9 - 2 * kFrame);
    EXPECT_FALSE(s.changeCarPanel->activeSelf()) << "7 s closing wait after a loss";
    s.untilReal(hitAt + 9 + 2 * kFrame);
    EXPECT_TRUE(s.changeCarPanel->activeSelf());
    EXPECT_EQ(GlobalValues::hitCount, 1) << "a loss keeps the attempt count";
    EXPECT_TRUE(GlobalValues::isMakeHurdleEasy);
}

class GameManagerScenes : public ::testing::Test {
protected:
    // Frames until the scene manager has swapped `name` in; a background load parses on
    // a worker thread, so this also gives that thread wall-clock time.
    static bool waitForScene(CrashWorld& s, velmar::SceneManager& scenes, const std::string& name) {
        // The frame limit makes a load that never finishes return false instead of hanging the
        // test. It sleeps only while a load is running, so the other frames cost no extra time.
        for (int i = 0; i < 5000 && scenes.currentScene() != name; ++i) {
            s.world.runFrame(kFrame);
            if (scenes.loading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return scenes.currentScene() == name;
    }

    void SetUp() override {
        auto error = registry.load();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unloaded registry.
        ASSERT_FALSE(error) << *error;
    }
    // The fixtures directory supplies the "Gameover" scene and has no "Nowhere", which the
    // missing-scene test depends on.
    velmar::SceneRegistry registry{std::string(VELMAR_SOURCE_DIR) + "/tests/crash/fixtures"};
};

TEST_F(GameManagerScenes, FinishWinsAndLoadsTheResultSceneAfterTheClosingWait) {
    crashMode();
    GlobalValues::selectedLevel = 1;  // a chain level: its camera zones come back on
    GlobalValues::hitCount = 2;
    GlobalValues::isMakeHurdleEasy = true;
    CrashWorld s;
    velmar::SceneManager scenes(s.world, registry);
    // The result scene's parse is held back until the crash scene has been looked at:
    // its arrival replaces the crash scene's objects, whenever the worker gets to it.
    // (Let go on every way out of the test, so that a failed check cannot leave the
    // worker waiting and the scene manager's end waiting for it.)
    struct Gate {
        std::promise<void> promise;
        bool open = false;
        void release() {
            if (!open) promise.set_value();
            open = true;
        }
        ~Gate() { release(); }
    } gate;
    std::shared_future<void> released = gate.promise.get_future().share();
    scenes.setBackgroundGate([released](const std::string&) { released.wait(); });
    s.frames(2);
    GameObject* finish = s.zone("Finish", "FinishArea", s.car().root->transform().position());
    ASSERT_TRUE(s.runUntil([&] { return s.gm->isGameFinish; }, 10));
    const double wonAt = s.world.time().realTime();
    EXPECT_FALSE(s.gm->isPlayerHit);
    EXPECT_TRUE(s.gm->fireworks->activeSelf());
    EXPECT_FALSE(s.mirror->activeSelf());
    EXPECT_TRUE(s.gm->lvlVCamTriggers->activeSelf());
    EXPECT_TRUE(s.car().vCams->child(2) == nullptr) << "the end shot left the car";
    EXPECT_EQ(GlobalValues::hitCount, 3) << "raised at the moment of the win";
    EXPECT_TRUE(finish->activeSelf());

    // After the end a hurdle only dents the car: no break-up, no second ending.
    CarRig& car = s.car();
    car.body->setVelocity({0, 0, 12});
    velmar::Collision hurdleHit;
    hurdleHit.gameObject = s.wall("Post", "Hurdles", {0, -40, 0});
    car.player->onCollisionEnter(hurdleHit);
    EXPECT_FLOAT_EQ(car.controller->deformationRandomness, 12);
    EXPECT_FALSE(car.player->isPlayerCollided);
    EXPECT_FALSE(s.mirror->activeSelf());
    s.frames(10);
    EXPECT_FALSE(car.parts[4]->getComponent<velmar::MeshCollider>());

    s.untilReal(wonAt + 7 - 2 * kFrame);
    EXPECT_TRUE(GlobalValues::isWinner);
    EXPECT_EQ(GlobalValues::hitCount, 3) << "reset only after the 5 s closing wait";
    EXPECT_TRUE(GlobalValues::isMakeHurdleEasy);
    EXPECT_EQ(scenes.currentScene(), "");
    s.untilReal(wonAt + 7 + 2 * kFrame);
    EXPECT_EQ(GlobalValues::hitCount, 0);
    EXPECT_FALSE(GlobalValues::isMakeHurdleEasy);
    EXPECT_TRUE(scenes.loading()) << "the result scene is on its way";
    EXPECT_FALSE(s.loading->activeSelf()) << "the result scene loads without the loading screen";
    gate.release();
    ASSERT_TRUE(waitForScene(s, scenes, "Gameover"));
    EXPECT_NE(s.world.find("ResultScreen"), nullptr);
    EXPECT_FALSE(GameManager::Instance) << "the crash scene is gone";
}

TEST_F(GameManagerScenes, SwitchSceneWaitsInRealTimeAndAMissingSceneKeepsTheGameGoing) {
    crashMode();
    CrashWorld s;
    velmar::SceneManager scenes(s.world, registry);
    s.frames(2);
    {
        velmar::log::Capture log;
        s.gm->SwitchScene("Nowhere");
        EXPECT_TRUE(s.loading->activeSelf());
        // 20 frames are a third of a second, past the 0.2 s wait, so the failed load has been
        // tried and logged by then.
        s.frames(20);
        EXPECT_TRUE(log.contains("Nowhere")) << log.text();
        // The manager is still there, so a scene that cannot be found leaves the running one in
        // place.
        EXPECT_TRUE(GameManager::Instance);
    }

    s.gm->HandleTimescale(0);  // a paused game still switches: the wait is real time
    const double t0 = s.world.time().realTime();
    s.gm->SwitchScene("Gameover");
    // Just short of the 0.2 s wait nothing may be loading yet. Only untilReal can be used here, as
    // game time stands still at scale 0.
    s.untilReal(t0 + 0.2 - 2 * kFrame);
    EXPECT_FALSE(scenes.loading());
    ASSERT_TRUE(waitForScene(s, scenes, "Gameover"));
    EXPECT_FLOAT_EQ(s.world.time().timeScale(), 1) << "leaving the scene ends the pause";
}

}  // namespace
}  // namespace VelmarGame
