// The car: how it breaks up after a hurdle hit (pieces on game time, sounds fading on
// real time, the end shot left behind), how a piece comes off, and nitro.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "crash/crash_world.h"
#include "platform/app/random.h"
#include "platform/input/input.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

using namespace crashtest;

// The reset comes first, so that the Crash choice made after it is what stands. The tests call
// this before they build a CrashWorld, so the world is created with the mode already chosen.
void crashMode() {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Crash;
}

// When each piece of the car came off: the clocks of the frame its collider appeared in.
struct DropTimes {
    std::map<std::string, double> game, real;
};

// Watches until every wheel that can come off has (2.5 s of game time after the hit).
DropTimes watchDrops(CrashWorld& s, const CarRig& car, double hitGame,
                     const std::function<void()>& eachFrame = {}) {
    // A part counts as off in the first frame after which it has a MeshCollider. Both clocks are
    // read after that frame has run, so a recorded time can be up to one frame late. Entries are
    // keyed by object name, so two parts sharing a name would be recorded as one.
    DropTimes times;
    // The cap ends the loop even if the game clock fails to reach the limit below.
    for (int i = 0; i < 2000; ++i) {
        s.world.runFrame(kFrame);
        if (eachFrame) eachFrame();
        for (GameObject* part : car.parts) {
            // A part already in the map is passed over, which keeps its first sighting instead of
            // overwriting it in later frames.
            if (times.game.count(part->name()) || !part->getComponent<velmar::MeshCollider>()) {
                continue;
            }
            times.game[part->name()] = s.world.time().gameTime();
            times.real[part->name()] = s.world.time().realTime();
        }
        if (s.world.time().gameTime() > hitGame + 2.6) break;
    }
    return times;
}

// Drives the car into the level's hurdle; returns the clocks at the hit.
std::pair<double, double> hitHurdle(CrashWorld& s) {
    s.frames(2);
    s.car().body->setVelocity({0, 0, 15});
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
    // void. If the car misses the hurdle, the clocks are still returned and the caller carries on
    // with them.
    EXPECT_TRUE(s.runUntil([&] { return s.gm->isGameFinish; }, 300));
    return {s.world.time().gameTime(), s.world.time().realTime()};
}

TEST(PlayerBreakUp, BodyPiecesDropOnGameTimeAndTheSoundsFadeOnRealTime) {
    crashMode();
    CrashWorld s;
    CarRig& car = s.car();
    GameObject* endShot = car.vCams->child(2);
    // Named copies: clang 14 cannot capture structured bindings in lambdas.
    const auto hit = hitHurdle(s);
    const double hitGame = hit.first, hitReal = hit.second;
    Vec3 shotAt = endShot->transform().position();
    EXPECT_EQ(endShot->parent(), nullptr);
    EXPECT_TRUE(endShot->activeSelf());

    GameObject* lip = car.parts[4]->child(0);
    bool fadeChecked = false;
    DropTimes drops = watchDrops(s, car, hitGame, [&] {
        // Half-way through the fade, in slow motion: linear and on real time.
        if (fadeChecked || s.world.time().realTime() < hitReal + 1) return;
        fadeChecked = true;
        EXPECT_FLOAT_EQ(s.world.time().timeScale(), 0.1f);
        for (velmar::AudioSource* sound : car.sounds) {
            EXPECT_NEAR(sound->volume(), 0.505f, 0.02f);
        }
    });
    EXPECT_TRUE(fadeChecked);
    const char* bodyPieces[] = {"Bumper", "Spoiler", "Mirror"};
    for (int j = 4; j <= 6; ++j) {
        const char* name = bodyPieces[j - 4];
        ASSERT_TRUE(drops.game.count(name)) << name;
        EXPECT_NEAR(drops.game[name] - hitGame, j / 40.0, 0.004) << name;
    }
    EXPECT_GT(drops.real["Bumper"] - hitReal, 0.7) << "ten times slower in slow motion";
    EXPECT_TRUE(lip->getComponent<velmar::MeshCollider>())
        << "a piece's first child comes off with it";
    EXPECT_EQ(lip->parent(), car.root);
    for (velmar::AudioSource* sound : car.sounds) EXPECT_NEAR(sound->volume(), 0.01f, 1e-4f);
    EXPECT_NEAR(glm::length(endShot->transform().position() - shotAt), 0, 1e-4f)
        << "the end shot stands where it was left";
    EXPECT_FALSE(endShot->transform().parent());
}

// Which wheels go and how many is random, so each seed is checked for the limits and the delays
// are pooled over the seeds to show that the three possible times do occur.
TEST(PlayerBreakUp, OneToThreeWheelsComeOffAtHalfASecondAndWholeSecondsAfter) {
    std::set<int> delaysSeen;  // in half seconds: 1, 3, 5
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        crashMode();
        // Seeded before the world is built, so that draws made during set-up are repeatable too.
        velmar::random().seed(seed);
        CrashWorld s;
        CarRig& car = s.car();
        double hitGame = hitHurdle(s).first;
        DropTimes drops = watchDrops(s, car, hitGame);
        std::vector<double> wheelDelays;
        // Parts 0 to 3 are the wheels. One that stays on has no entry in the map and adds no
        // delay.
        for (int w = 0; w < 4; ++w) {
            auto it = drops.game.find(car.parts[static_cast<std::size_t>(w)]->name());
            if (it != drops.game.end()) wheelDelays.push_back(it->second - hitGame);
        }
        // This has to stop the test on an empty list, since front() below needs at least one
        // element.
        ASSERT_GE(wheelDelays.size(), 1u);
        ASSERT_LE(wheelDelays.size(), 3u);
        std::sort(wheelDelays.begin(), wheelDelays.end());
        EXPECT_NEAR(wheelDelays.front(), 0.5, 0.02);
        for (double d : wheelDelays) {
            double halves = d * 2;
            // A delay of 1.5 s gives 3 halves. A wrong delay of 1 s would give 2 and pass here,
            // but the 2 would then show up in the set compared at the end.
            EXPECT_NEAR(halves, std::round(halves), 0.04) << d;
            delaysSeen.insert(static_cast<int>(std::round(halves)));
        }
    }
    EXPECT_EQ(delaysSeen, (std::set<int>{1, 3, 5})) << "second and third wheels at 1.5 and 2.5 s";
}

// ---- a piece coming off ---------------------------------------------------------------

TEST(PlayerPieces, PiecesArePushedAlternatelyAndComeOffOnlyOnce) {
    crashMode();
    SceneOptions options;
    options.startYaw = 30;
    CrashWorld s(options);
    s.frames(2);
    CarRig& car = s.car();
    // The bumper's lip comes off with the bumper, right after it.
    const std::vector<GameObject*> pieces = {car.parts[4], car.parts[4]->child(0), car.parts[5],
                                             car.parts[6]};
    for (int j = 4; j <= 6; ++j) {
        car.player->DropCarParts(car.parts[static_cast<std::size_t>(j)], 0, false);
    }
    car.player->DropCarParts(car.parts[4], 0, false);  // asked twice: nothing more
    EXPECT_EQ(car.player->direction, -1) << "no push before the wait, even a zero one";
    s.frames(1);
    car.player->AddComponetsToThis(*car.parts[4], false);  // and once more, directly

    for (GameObject* piece : pieces) {
        SCOPED_TRACE(piece->name());
        EXPECT_EQ(piece->getComponents<velmar::MeshCollider>().size(), 1u);
        EXPECT_EQ(piece->getComponents<velmar::Rigidbody>().size(), 1u);
        EXPECT_TRUE(piece->getComponent<velmar::MeshCollider>()->convex());
        EXPECT_TRUE(piece->getComponent<velmar::Rigidbody>()->interpolate());
        EXPECT_EQ(piece->parent(), car.root);
        // It starts inside the car's body, so it must not meet the car.
        EXPECT_FALSE(s.world.layers().collides(piece->layer(), car.root->layer()));
    }
    EXPECT_EQ(car.player->direction, -1) << "four pushes from -1";
    s.frames(3);                                  // a physics step applies the pushes
    const float expected[] = {4, -4, 4, -4};  // 3000 N for one step of 0.02 s on 15 kg
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]->name());
        auto* body = pieces[i]->getComponent<velmar::Rigidbody>();
        EXPECT_NEAR(body->velocity().x, expected[i], 0.05f);
        EXPECT_NEAR(body->velocity().z, 0, 0.05f) << "world X, not the car's side";
    }
}

TEST(PlayerPieces, PiecesStartAtTheCarWithTheCarsRotationOrARandomWheelSpin) {
    crashMode();
    SceneOptions options;
    options.startYaw = 30;
    CrashWorld s(options);
    s.frames(2);
    CarRig& car = s.car();
    GameObject* bumper = car.parts[4];
    GameObject* wheel = car.parts[1];
    // Called directly to skip the wait. No frame runs before the checks, so physics has not yet
    // moved the pieces away from the car.
    car.player->AddComponetsToThis(*bumper, false);
    car.player->AddComponetsToThis(*wheel, true);
    const velmar::Transform& carT = car.root->transform();
    EXPECT_NEAR(glm::length(bumper->transform().position() - carT.position()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(wheel->transform().position() - carT.position()), 0, 1e-4f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(bumper->transform().rotation(), carT.rotation())), 1, 1e-4f);
    Vec3 spin = wheel->transform().eulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(spin[axis], std::round(spin[axis]), 0.01f) << "whole degrees";
    }
}

TEST(PlayerPieces, PieceWithoutAParentIsSkipped) {
    crashMode();
    CrashWorld s;
    s.frames(2);
    CarRig& car = s.car();
    GameObject* spoiler = car.parts[5];
    spoiler->setParent(nullptr, true);
    car.player->DropCarParts(spoiler, 0.05f, false);
    s.frames(12);
    EXPECT_FALSE(spoiler->getComponent<velmar::MeshCollider>());
    // A single push would have flipped this to 1, so the piece got neither a collider nor a push.
    EXPECT_EQ(car.player->direction, -1);
}

// ---- nitro ----------------------------------------------------------------------------

TEST(PlayerNitro, BurstWidensTheViewAndReleaseEndsItWithLowDrag) {
    crashMode();
    SceneOptions options;
    options.startYaw = 90;
    CrashWorld s(options);
    s.frames(2);
    CarRig& car = s.car();
    s.mainCam->setFieldOfView(60);
    s.gm->HandleNos(true);
    EXPECT_NEAR(car.body->velocity().x, 50, 1e-3f) << "forward is +X at a 90 degree start";
    EXPECT_NEAR(car.body->velocity().z, 0, 1e-3f);
    EXPECT_TRUE(s.blur->enabled());
    EXPECT_TRUE(car.nosEffect->activeSelf());
    EXPECT_TRUE(car.trails->activeSelf());
    // With the speed cleared, the check after 0.45 s shows that holding nitro does not push the
    // car again.
    car.body->setVelocity(Vec3(0));  // set once, not kept up

    const double t0 = s.world.time().gameTime();
    s.untilGame(t0 + 0.2);
    // Half-way in time, the view has covered three quarters of the 20 degrees: 60 + 15 = 75. A
    // linear change would be at 70, outside the tolerance.
    EXPECT_NEAR(s.mainCam->fieldOfView(), 75, 1.5f) << "eased out, half-way";
    s.untilGame(t0 + 0.45);
    EXPECT_FLOAT_EQ(s.mainCam->fieldOfView(), 80);
    EXPECT_LT(glm::length(car.body->velocity()), 0.5f);
    float fillLeft = s.meter->fillAmount();

    // Press and release get a frame each, so that the game sees them as two separate events.
    velmar::input().pointerPress({100, 100});
    s.frames(1);
    velmar::input().pointerRelease({100, 100});
    s.frames(1);
    EXPECT_FALSE(s.gm->isApplyingNos);
    EXPECT_FALSE(car.nosEffect->activeSelf());
    EXPECT_FALSE(car.trails->activeSelf());
    EXPECT_FALSE(s.blur->enabled());
    EXPECT_FLOAT_EQ(car.body->drag(), 0.05f);
    const double t1 = s.world.time().gameTime();
    s.untilGame(t1 + 0.25);
    EXPECT_FLOAT_EQ(s.mainCam->fieldOfView(), 60);
    EXPECT_NEAR(s.meter->fillAmount(), fillLeft, 0.02f) << "the meter keeps what is left";

    s.gm->HandleDrag();
    EXPECT_FLOAT_EQ(car.body->drag(), 1.5f);
}

TEST(PlayerNitro, OutsideCrashModeResetOnlyHidesTheEffects) {
    crashMode();
    CrashWorld s;  // the manager exists, but the car is told it is in free mode
    // Switched only after the world has been built in crash mode, so the crash manager is there
    // and could be changed by mistake.
    GlobalValues::selectedMode = GameModes::Free;
    s.frames(2);
    CarRig& car = s.car();
    // The state of a running burst is set by hand, so whatever ResetNos leaves alone stays visibly
    // on.
    s.blur->setEnabled(true);
    s.mainCam->setFieldOfView(80);
    s.gm->isApplyingNos = true;
    car.nosEffect->setActive(true);
    car.trails->setActive(true);
    car.player->ResetNos();
    // Time for an eased change of the view to show, had one been started.
    s.frames(30);
    EXPECT_FALSE(car.nosEffect->activeSelf());
    EXPECT_FALSE(car.trails->activeSelf());
    EXPECT_TRUE(s.blur->enabled());
    EXPECT_FLOAT_EQ(s.mainCam->fieldOfView(), 80);
    EXPECT_TRUE(s.gm->isApplyingNos);
}

}  // namespace
}  // namespace VelmarGame
