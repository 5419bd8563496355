// Particle effects: where particles start and how they fly, play and stop (stop lets
// the live ones die out), non-looping runs ending, the cap, seeded repeatability, the
// scene controls, and what the frame hands the back end.
#include "platform/render/particle_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "render/render_test_util.h"

namespace velmar {
namespace {

using rendertest::runFrame;

// The expected distances and ages below are worked out with this step, so it has to equal the time
// by which runFrame advances a world.
constexpr float kFrame = 1.0f / 60;

// A still burst effect: no steady emission, so every particle comes from play().
ParticleEffect* burstEffect(World& world, int burst, float speed = 2, float lifetime = 0.5f) {
    GameObject* o = world.createObject("Sparkle");
    ParticleEffect* e = o->addComponent<ParticleEffect>();
    // The fields are set before the world runs its first frame, early enough to keep the effect
    // from starting by itself.
    e->playOnAwake = false;
    e->looping = false;
    e->duration = 1;
    e->emissionRate = 0;
    e->burstCount = burst;
    e->startSpeed = speed;
    e->lifetime = lifetime;
    // Particles scatter widely, so the tests measure how far they are from the start and not in
    // which direction they went.
    e->spreadAngle = 180;
    return e;
}

// The batch belongs to the frame, so tests fetch it again after each runFrame. Null means that the
// frame draws nothing for this effect, whether it never played or its particles have died.
const ParticleBatch* batchFor(const RenderFrame& frame, const ParticleEffect* e) {
    for (const ParticleBatch& b : frame.particles) {
        if (b.effect == e->id()) return &b;
    }
    return nullptr;
}

// Every particle of the batch lies within `reach` of `centre`.
void expectAllNear(const ParticleBatch& batch, Vec3 centre, float reach) {
    // An empty batch passes this loop, so a caller has to check the number of particles first.
    for (const ParticleVertex& p : batch.particles) {
        EXPECT_LE(glm::distance(p.position, centre), reach + 1e-4f);
    }
}

TEST(ParticleEffectTest, ParticlesStartWhereTheEffectIsWhenItPlays) {
    World world;
    ParticleEffect* e = burstEffect(world, 20);
    EXPECT_EQ(batchFor(runFrame(world), e), nullptr);  // not played yet

    Vec3 bottle{4, 1, -3};
    e->transform().setPosition(bottle);
    // The burst leaves from where the effect stands at this call, so the object has to be moved
    // first.
    e->play();
    const ParticleBatch* batch = batchFor(runFrame(world), e);
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->particles.size(), 20u);
    // One frame of flight at speed 2 covers 2 / 60, about 0.033.
    expectAllNear(*batch, bottle, 2 * kFrame);
    float farthest = 0;
    for (const ParticleVertex& p : batch->particles) {
        farthest = std::max(farthest, glm::distance(p.position, bottle));
        EXPECT_FLOAT_EQ(p.size, 0.2f);
    }
    // The limit above would also hold for particles that stand still. The farthest one has to have
    // covered the full distance.
    EXPECT_NEAR(farthest, 2 * kFrame, 1e-4f);  // they do fly, at the start speed

    // The next bottle: new particles start there, the earlier ones fly on where they were.
    Vec3 next{-6, 1, 8};
    e->transform().setPosition(next);
    e->play();
    batch = batchFor(runFrame(world), e);
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->particles.size(), 40u);
    int nearNext = 0, nearFirst = 0;
    for (const ParticleVertex& p : batch->particles) {
        // Each comparison adds 0 or 1. The first burst has flown for two frames by now, so its
        // limit is twice as wide, about 0.067. The two places are almost 15 apart, so no particle
        // can be counted for both.
        nearNext += glm::distance(p.position, next) <= 2 * kFrame + 1e-4f;
        nearFirst += glm::distance(p.position, bottle) <= 2 * 2 * kFrame + 1e-4f;
    }
    EXPECT_EQ(nearNext, 20);
    EXPECT_EQ(nearFirst, 20);
}

TEST(ParticleEffectTest, StopEndsEmissionAndTheLiveParticlesDieOut) {
    World world;
    GameObject* o = world.createObject("Exhaust");
    ParticleEffect* e = o->addComponent<ParticleEffect>();  // plays on awake, loops
    e->emissionRate = 120;
    e->lifetime = 0.25f;
    // Half a second is twice the lifetime, long enough for deaths to balance births. The number
    // alive then stays near rate times lifetime, 120 * 0.25 = 30, give or take what falls on a
    // frame boundary.
    for (int i = 0; i < 30; ++i) runFrame(world);
    ASSERT_TRUE(e->isPlaying());
    std::size_t live = e->particles().size();
    EXPECT_NEAR(static_cast<double>(live), 120 * 0.25, 3);

    e->stop();
    EXPECT_FALSE(e->isPlaying());
    EXPECT_TRUE(e->isAlive());
    const ParticleBatch* batch = batchFor(runFrame(world), e);
    ASSERT_NE(batch, nullptr);  // still drawn while they die out
    // One frame without emission loses the oldest particles and gets no new ones.
    EXPECT_LT(batch->particles.size(), live);
    EXPECT_GT(batch->particles.size(), 0u);
    // With the frame above this makes 16 frames, about 0.267 seconds, just over the 0.25 that the
    // youngest particle can live.
    for (int i = 0; i < 15; ++i) runFrame(world);
    EXPECT_FALSE(e->isAlive());
    EXPECT_EQ(batchFor(runFrame(world), e), nullptr);
}

TEST(ParticleEffectTest, AOneShotEndsAfterItsDurationAndALoopBurstsEachRound) {
    World world;
    // A lifetime of 10 seconds outlasts the whole test, so no particle dies and the number alive
    // equals the number emitted.
    ParticleEffect* once = burstEffect(world, 5, 0, 10);
    once->emissionRate = 30;
    once->duration = 0.5f;
    once->play();
    for (int i = 0; i < 60; ++i) runFrame(world);
    EXPECT_FALSE(once->isPlaying());
    // The 60 frames run for twice the duration. Emission has to end halfway, giving 5 + 15 = 20;
    // had it gone on there would be 35.
    EXPECT_NEAR(static_cast<double>(once->particles().size()), 5 + 30 * 0.5, 1);

    ParticleEffect* loop = burstEffect(world, 4, 0, 10);
    loop->looping = true;
    loop->duration = 0.25f;
    loop->play();
    for (int i = 0; i < 60; ++i) runFrame(world);  // one second: four more rounds
    EXPECT_TRUE(loop->isPlaying());
    // The burst at the start and those at 0.25, 0.5, 0.75 and 1 second make 5 * 4 = 20. The last
    // falls right at the end of the run, where rounding decides whether it is in, so the tolerance
    // is one burst.
    EXPECT_NEAR(static_cast<double>(loop->particles().size()), 4 * 5, 4);
}

TEST(ParticleEffectTest, ParticlesFallWithGravityAndFadeOverTheirLife) {
    World world;
    ParticleEffect* e = burstEffect(world, 1, 0, 2);
    e->gravityFactor = 1;
    e->color = Color{1, 0.5f, 0, 1};
    e->play();
    for (int i = 0; i < 60; ++i) runFrame(world);
    const ParticleBatch* batch = batchFor(runFrame(world), e);
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->particles.size(), 1u);
    // The loop ran 60 frames and fetching the batch ran one more, so t is about 1.017.
    float t = 61 * kFrame;
    // The exact fall is about 5.07. Moving in steps of 1/60 can differ from it by about half a
    // step's travel at the final speed, roughly 0.083, which the tolerance of 0.1 covers.
    EXPECT_NEAR(batch->particles[0].position.y, -0.5f * 9.81f * t * t, 0.1f);
    // Alpha goes down linearly over the lifetime of 2 seconds, to about 0.49 here, while the other
    // channels keep their value.
    EXPECT_NEAR(batch->particles[0].color.a, 1 - t / 2, 0.02f);
    EXPECT_FLOAT_EQ(batch->particles[0].color.g, 0.5f);
}

TEST(ParticleEffectTest, FireworksSparksWaitStreakCoolAndSlow) {
    World world;
    ParticleEffect* e = burstEffect(world, 200, 10, 2);
    e->startDelay = 0.5f;
    e->stretch = 0.1f;
    e->flash = 0.2f;
    e->drag = 1;
    e->colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
    e->play();
    for (int i = 0; i < 27; ++i) runFrame(world);  // 0.45 s
    EXPECT_TRUE(e->particles().empty()) << "still waiting for its start";
    for (int i = 0; i < 6; ++i) runFrame(world);
    ASSERT_EQ(e->particles().size(), 200u) << "the burst once the wait is over";

    // Born white-hot, every spark a streak no longer than its own life.
    const Particle& young = e->particles().front();
    const Color hot = e->colorOf(young);
    EXPECT_GT(std::min({hot.r, hot.g, hot.b}), 0.6f);
    const float age = young.age;
    EXPECT_NEAR(glm::length(e->trailOf(young)), glm::length(young.velocity) * std::min(0.1f, age),
                1e-4f);
    for (int i = 0; i < 18; ++i) runFrame(world);  // past the flash
    int red = 0, blue = 0;
    for (const Particle& p : e->particles()) {
        const Color c = e->colorOf(p);
        red += c.r > 0.9f && c.b < 0.1f;
        blue += c.b > 0.9f && c.r < 0.1f;
        EXPECT_NEAR(glm::length(e->trailOf(p)), glm::length(p.velocity) * 0.1f, 1e-4f);
    }
    EXPECT_EQ(red + blue, 200) << "each spark one of the colours, cooled";
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    // Drag: after 0.3 s the sparks have lost speed (no gravity here).
    EXPECT_LT(glm::length(e->particles().front().velocity), 10 * 0.8f);
    // The frame carries the streaks.
    const ParticleBatch* batch = batchFor(runFrame(world), e);
    ASSERT_NE(batch, nullptr);
    EXPECT_GT(glm::length(batch->particles.front().trail), 0.1f);
}

TEST(ParticleEffectTest, TheCapHoldsAndASeededRunScattersTheSameWay) {
    auto run = [] {
        // Seeding comes first, so that all random numbers drawn in the run follow from it. Each
        // run also gets a fresh world.
        random().seed(42);
        World world;
        ParticleEffect* e = burstEffect(world, 5000);
        e->maxParticles = 300;
        e->play();
        runFrame(world);
        std::vector<Vec3> positions;
        // The positions are copied out because the world and its particles end with this call.
        for (const Particle& p : e->particles()) positions.push_back(p.position);
        return positions;
    };
    std::vector<Vec3> first = run();
    EXPECT_EQ(first.size(), 300u);
    // The comparison is exact, with no tolerance: the same seed has to lead to the same numbers in
    // the same order.
    EXPECT_EQ(run(), first);
    // The generator is shared beyond this test, so the default seed is put back for whatever runs
    // next.
    random().seed(Random::kDefaultSeed);
}

TEST(ParticleEffectTest, ScenesSetEffectsUpAndActionsCanPlayAndStopThem) {
    World world;
    ASSERT_EQ(rendertest::loadScene(world, R"({"objects": [{"name": "Pickup", "components": [
        {"type": "ParticleEffect", "fields": {"playOnAwake": false, "looping": false,
            "burstCount": 12, "emissionRate": 0, "lifetime": 0.5, "color": "#ffd700"}}]}]})"),
              "");
    ParticleEffect* e = world.find("Pickup")->getComponent<ParticleEffect>();
    ASSERT_NE(e, nullptr);
    // A frame is run to give the effect its chance to start, which playOnAwake set to false has to
    // prevent.
    runFrame(world);
    EXPECT_FALSE(e->isAlive());

    // The controls are looked up by name in the registered type, so this also checks that Play and
    // Stop are registered as taking no argument.
    const ComponentType* type = ComponentRegistry::global().find("ParticleEffect");
    ASSERT_NE(type, nullptr);
    type->control("Play", ArgKind::None)->invoke(*e, ControlArg{});
    EXPECT_TRUE(e->isPlaying());
    // The burst is there as soon as play returns, with no frame in between.
    EXPECT_EQ(e->particles().size(), 12u);
    type->control("Stop", ArgKind::None)->invoke(*e, ControlArg{});
    EXPECT_FALSE(e->isPlaying());

    // Deactivating the object takes its particles away; they are not drawn meanwhile.
    e->gameObject().setActive(false);
    EXPECT_TRUE(batchFor(runFrame(world), e) == nullptr);
    // Stopping alone would have left the 12 particles alive, as they last half a second and only
    // one frame has run. Deactivation is what removes them.
    EXPECT_TRUE(e->particles().empty());
}

}  // namespace
}  // namespace velmar
