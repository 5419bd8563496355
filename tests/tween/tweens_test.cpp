// The tween runner: curves and timing (default curve, delay, scaled and unscaled
// time), ownership by targets (kill, destroyed targets, several tweens on one value),
// callbacks and their order, and tweens started or killed from inside callbacks.
#include "platform/tween/tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "tween/tween_test_util.h"

namespace velmar {
namespace {

using tweentest::Dial;
using tweentest::runFrames;

class TweensTest : public ::testing::Test {
protected:
    World world;
    Tweens& tweens = Tweens::of(world);
    GameObject* object = world.createObject("Needle");
    Dial* dial = object->addComponent<Dial>();

    TweenHandle dialTween(float from, float to, float duration) {
        return tweens.floatTween(dial, from, to, duration, [d = dial](float v) { d->value = v; });
    }
};

TEST_F(TweensTest, FloatTweenEasesOutQuadByDefaultAndEndsOnItsValue) {
    TweenHandle byDefault = dialTween(0, 100, 1);
    float linear = 0;
    tweens.floatTween(nullptr, 0, 100, 1, [&](float v) { linear = v; }).ease(Ease::Linear);
    EXPECT_TRUE(byDefault.isRunning());

    runFrames(world, 30);                // half the duration
    EXPECT_NEAR(dial->value, 75, 1e-3);  // out-quad at one half is three quarters
    EXPECT_NEAR(linear, 50, 1e-3);
    EXPECT_TRUE(byDefault.isRunning());

    runFrames(world, 30);
    EXPECT_EQ(dial->value, 100);
    EXPECT_EQ(linear, 100);
    EXPECT_FALSE(byDefault.isRunning());
    EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweensTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
    Transform& t = object->transform();
    TweenHandle grow = tweens.scaleTo(t, {3, 3, 3}, 1).delay(0.5f).ease(Ease::Linear);

    runFrames(world, 15);
    EXPECT_EQ(t.localScale(), Vec3(1));  // nothing written during the delay
    t.setLocalScale(Vec3(2));            // changed before the delay ends: the tween starts here
    runFrames(world, 15);
    EXPECT_NEAR(t.localScale().x, 2, 1e-4);
    runFrames(world, 30);
    EXPECT_NEAR(t.localScale().y, 2.5, 1e-4);
    EXPECT_TRUE(grow.isRunning());
    runFrames(world, 30);
    EXPECT_EQ(t.localScale(), Vec3(3));
    EXPECT_FALSE(grow.isRunning());
}

TEST_F(TweensTest, UnscaledTweensRunThroughSlowMotionAndPauses) {
    struct Case {
        float timeScale;
        float scaledAfterOneSecond;  // linear progress of a one-second game-time tween
    };
    for (Case c : {Case{0, 0}, Case{0.1f, 0.1f}, Case{1, 1}}) {
        SCOPED_TRACE(c.timeScale);
        World w;
        Tweens& tw = Tweens::of(w);
        w.time().setScale(c.timeScale);
        float scaled = 0, real = 0;
        bool realDone = false;
        tw.floatTween(nullptr, 0, 1, 1, [&](float v) { scaled = v; }).ease(Ease::Linear);
        tw.floatTween(nullptr, 0, 1, 1, [&](float v) { real = v; })
            .ease(Ease::Linear)
            .unscaled()
            .onComplete([&] { realDone = true; });
        runFrames(w, 60);
        EXPECT_NEAR(scaled, c.scaledAfterOneSecond, 1e-4);
        EXPECT_EQ(real, 1);
        EXPECT_TRUE(realDone);
    }
}

TEST_F(TweensTest, KillStopsWhereItStandsWithoutCompleting) {
    int completions = 0;
    float second = 0;
    dialTween(0, 10, 1).onComplete([&] { ++completions; });
    TweenHandle other =
        tweens.floatTween(dial, 0, 10, 1, [&](float v) { second = v; }).onComplete([&] {
            ++completions;
        });
    TweenHandle elsewhere = tweens.floatTween(nullptr, 0, 1, 1, [](float) {});
    runFrames(world, 20);
    const float stoppedAt = dial->value;
    const float secondAt = second;
    EXPECT_GT(stoppedAt, 0);

    EXPECT_EQ(tweens.kill(*dial), 2);
    EXPECT_FALSE(other.isRunning());
    EXPECT_FALSE(tweens.isTweening(*dial));
    runFrames(world, 60);
    EXPECT_EQ(dial->value, stoppedAt);  // no jump to the end
    EXPECT_EQ(second, secondAt);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(elsewhere.isRunning());  // another target's tween ran to its end

    // A single tween by its handle: the other one on the same target goes on.
    int ends = 0;
    TweenHandle a = dialTween(0, 1, 1).onComplete([&] { ++ends; });
    float b = 0;
    tweens.floatTween(dial, 0, 1, 1, [&](float v) { b = v; }).onComplete([&] { ++ends; });
    runFrames(world, 10);
    a.kill();
    a.kill();  // again: harmless
    const float aAt = dial->value;
    runFrames(world, 60);
    EXPECT_EQ(dial->value, aAt);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ends, 1);
}

TEST_F(TweensTest, DestroyedTargetEndsQuietly) {
    int calls = 0, completions = 0;
    TweenHandle h = tweens.floatTween(dial, 0, 1, 1, [&](float) { ++calls; }).onComplete([&] {
        ++completions;
    });
    TweenHandle scale = tweens.scaleTo(object->transform(), Vec3(2), 1);
    runFrames(world, 5);
    world.destroy(object);  // gone at the end of this frame
    runFrames(world, 1);
    const int callsBefore = calls;
    runFrames(world, 60);
    EXPECT_EQ(calls, callsBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(h.isRunning());
    EXPECT_FALSE(scale.isRunning());
    EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweensTest, SeveralTweensOnOneValueBothWriteTheLaterLast) {
    std::vector<std::string> writes;
    TweenHandle first = tweens.floatTween(dial, 0, 10, 1, [&](float v) {
        dial->value = v;
        writes.push_back("first");
    });
    TweenHandle second = tweens.floatTween(dial, 100, 200, 0.5f, [&](float v) {
        dial->value = v;
        writes.push_back("second");
    });
    runFrames(world, 3);
    EXPECT_EQ(writes,
              (std::vector<std::string>{"first", "second", "first", "second", "first", "second"}));
    EXPECT_GT(dial->value, 100);  // the later-started one is what is seen
    runFrames(world, 27);         // the second ends; the first is still running
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(first.isRunning());
    runFrames(world, 1);
    EXPECT_LT(dial->value, 10);
}

TEST_F(TweensTest, CallbacksRunInOrderAndCompletionOnceAfterTheFinalValue) {
    std::vector<std::string> events;
    tweens
        .floatTween(dial, 0, 4, 3.0f / 60,
                    [&](float v) {
                        dial->value = v;
                        events.push_back("set");
                    })
        .ease(Ease::Linear)
        .onStep([&] { events.push_back("step " + std::to_string(static_cast<int>(dial->value))); })
        .onComplete([&] { events.push_back("complete " + std::to_string(int(dial->value))); });
    runFrames(world, 10);
    // 4/3 and 8/3 truncate to 1 and 2.
    EXPECT_EQ(events, (std::vector<std::string>{"set", "step 1", "set", "step 2", "set", "step 4",
                                                "complete 4"}));
}

TEST_F(TweensTest, IntTweenHandsOverEachNewWholeNumberOnce) {
    std::vector<int> shown;
    tweens.intTween(nullptr, 0, 47, 1, [&](int v) { shown.push_back(v); }).ease(Ease::Linear);
    runFrames(world, 70);
    std::vector<int> expected;
    for (int i = 1; i <= 47; ++i) expected.push_back(i);  // 47 in 60 frames: every number once
    EXPECT_EQ(shown, expected);

    // Counting down with a curve that overshoots still lands on the end value.
    shown.clear();
    tweens.intTween(nullptr, 10, 0, 0.5f, [&](int v) { shown.push_back(v); }).ease(Ease::InBack);
    runFrames(world, 40);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 0);
    EXPECT_NE(std::find(shown.begin(), shown.end(), 11), shown.end());  // backs away first
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]);

    // Counts beyond what a float holds exactly still land on the exact number.
    shown.clear();
    tweens.intTween(nullptr, 0, 123456789, 0.1f, [&](int v) { shown.push_back(v); });
    runFrames(world, 10);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 123456789);
}

TEST_F(TweensTest, TweensStartedAndKilledFromCallbacksAreSafe) {
    // A completion that starts many tweens (the runner's storage grows while it runs),
    // a step that kills its own tween, and one that kills a tween yet to step.
    float chained = 0;
    int selfKilledCompletions = 0;
    float victim = 0;
    TweenHandle self;
    TweenHandle later;
    tweens.floatTween(nullptr, 0, 1, 2.0f / 60, [](float) {}).onComplete([&] {
        for (int i = 0; i < 500; ++i) tweens.floatTween(dial, 0, 1, 1, [](float) {});
        tweens.floatTween(nullptr, 0, 5, 0.5f, [&](float v) { chained = v; });
    });
    self = tweens.floatTween(nullptr, 0, 1, 1, [](float) {})
               .onStep([&] { self.kill(); })
               .onComplete([&] { ++selfKilledCompletions; });
    tweens.floatTween(nullptr, 0, 1, 1, [](float) {}).onStep([&] { later.kill(); });
    later = tweens.floatTween(nullptr, 0, 1, 1, [&](float v) { victim = v; });

    runFrames(world, 2);
    EXPECT_FALSE(self.isRunning());
    EXPECT_FALSE(later.isRunning());
    EXPECT_EQ(victim, 0);   // killed before its first step
    EXPECT_EQ(chained, 0);  // started inside this frame's step: it steps from the next frame
    EXPECT_EQ(tweens.kill(*dial), 500);
    runFrames(world, 40);
    EXPECT_EQ(chained, 5);
    EXPECT_EQ(selfKilledCompletions, 0);

    // A step callback that hands its tween a new step callback.
    std::vector<std::string> steps;
    TweenHandle swapping;
    swapping = tweens.floatTween(nullptr, 0, 1, 1, [](float) {}).onStep([&] {
        steps.push_back("first");
        swapping.onStep([&] { steps.push_back("second"); });
    });
    runFrames(world, 3);
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "second", "second"}));
}

TEST_F(TweensTest, BadArgumentsAreRefusedWithALogLine) {
    log::Capture capture;
    TweenHandle none = tweens.floatTween(dial, 0, 1, 1, nullptr);
    EXPECT_FALSE(none.isRunning());
    EXPECT_TRUE(capture.contains("needs a setter"));

    // A duration that is not a time ends at the first step, on the end value.
    dialTween(0, 7, -2);
    EXPECT_TRUE(capture.contains("duration"));
    runFrames(world, 1);
    EXPECT_EQ(dial->value, 7);

    TweenHandle h = dialTween(0, 1, 1).delay(-1);
    EXPECT_TRUE(capture.contains("delay"));
    runFrames(world, 1);
    EXPECT_GT(dial->value, 0);  // no delay was taken
    EXPECT_TRUE(h.isRunning());
}

TEST(TweenHandle, OutlivesItsWorld) {
    TweenHandle h;
    {
        World world;
        h = Tweens::of(world).floatTween(nullptr, 0, 1, 10, [](float) {});
        EXPECT_TRUE(h.isRunning());
    }
    EXPECT_FALSE(h.isRunning());
    h.kill();
    h.ease(Ease::Linear).onComplete([] {});  // options on a gone tween do nothing
    EXPECT_FALSE(TweenHandle().isRunning());
}

}  // namespace
}  // namespace velmar
