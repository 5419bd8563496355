// The two clocks, fixed physics steps, the frame-delta clamp and timed sequences.
// Slow motion (0.1) and the pause (0) must hold up game waits and physics while real
// waits (the menu's fades, the slow-motion timer itself) finish on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/recorder.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace velmar::test {
namespace {

// Start value of the frame slots in the wait tests. A run of 2400 frames cannot reach it, so
// finding it afterwards proves that the wait never resumed.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Waits once and writes down the frame in which it resumed.
Sequence waitOnce(WaitAwaiter wait, World* world, std::uint64_t* doneFrame) {
    // The awaiter comes by value, so the coroutine frame holds its own copy. The two pointers are
    // not owned and must stay valid until the sequence has ended.
    co_await wait;
    *doneFrame = world->time().frameCount();
}

// Counts the frames it is resumed in, forever.
Sequence countFrames(int* count) {
    for (;;) {
        // The wait stands before the increment, so starting the sequence counts nothing; the count
        // equals the number of later frames that resumed it.
        co_await nextFrame();
        ++*count;
    }
}

// Sets a flag when its frame is destroyed, so a test sees a stopped sequence freed.
struct FrameGuard {
    // Not owned. It must outlive the coroutine frame, because the destructor writes through it.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

// The guard is built before the wait and so lives in the coroutine frame: it fires when the body
// ends or when the suspended frame is destroyed. A set flag without a journal line therefore means
// the sequence was stopped while waiting.
Sequence waitThenNote(double seconds, const char* line, bool* freed) {
    FrameGuard guard{freed};
    co_await waitGame(seconds);
    note(line);
}

class Clocks : public WorldTest {
  protected:
    // Makes the owner on the first call and returns the same one later. Only that first call
    // empties the journal, which drops lines from creating the object; a test that needs an empty
    // journal later must call takeJournal itself.
    Recorder* owner() {
        if (!owner_) {
            owner_ = objectWithRecorder("Owner");
            owner_->quietFrames = true;
            takeJournal();
        }
        return owner_;
    }
    // Not owned, and not reset when the object is destroyed, so a test that destroys the owner
    // must not call owner() after that frame.
    Recorder* owner_ = nullptr;
};

// With frames of 1/60 s, a game wait of 2 s takes 120 / scale frames: 1200 at 0.1 and 60 at 2.0. A
// real wait takes 120 at each scale.
struct WaitCase {
    float scale;
    std::uint64_t realDone;  // frame in which waitReal(2) resumes
    std::uint64_t gameDone;  // frame in which waitGame(2) resumes, kNever if it must not
};

class WaitsAtScale : public Clocks, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitsAtScale, RealWaitsIgnoreTheScaleAndGameWaitsFollowIt) {
    const WaitCase& c = GetParam();
    world.time().setScale(c.scale);
    std::uint64_t realDone = kNever;
    std::uint64_t gameDone = kNever;
    // Both waits begin before the first frame runs, so the frame number noted on resuming is also
    // the length of the wait in frames.
    owner()->startSequence(waitOnce(waitReal(2.0), &world, &realDone));
    owner()->startSequence(waitOnce(waitGame(2.0), &world, &gameDone));
    // Twice the longest finite case of 1200 frames, so a late wait still shows up with its wrong
    // frame number instead of looking like one that never ended.
    frames(2400);  // 40 s of real time
    EXPECT_EQ(realDone, c.realDone);
    EXPECT_EQ(gameDone, c.gameDone);
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitsAtScale,
                         ::testing::Values(WaitCase{1.0f, 120, 120},     // 2 s either way
                                           WaitCase{0.1f, 120, 1200},    // game: 20 s of real
                                           WaitCase{0.0f, 120, kNever},  // paused
                                           WaitCase{2.0f, 120, 60}));

// The expected count is the whole number of 0.02 s steps that fit in frames / 60 * scale seconds
// of game time.
struct StepCase {
    float scale;
    int frames;  // of 1/60 s
    int steps;
};

class FixedSteps : public Clocks, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, FollowGameTime) {
    const StepCase& c = GetParam();
    world.time().setScale(c.scale);
    int hookSteps = 0;
    // Steps are counted twice, by a world hook and by the component, so a step that reaches only
    // one of them shows up.
    world.addHook(FramePhase::FixedStep, [&](World&) { ++hookSteps; });
    Recorder* r = owner();
    float stepDelta = 0;
    r->whenFixedUpdate = [&](Recorder& self) { stepDelta = self.time().deltaTime(); };
    frames(c.frames);
    EXPECT_EQ(r->fixedUpdates, c.steps);
    EXPECT_EQ(hookSteps, c.steps);
    // Without a step the callback never runs and stepDelta keeps its 0, so there is nothing to
    // compare. Where steps do run, slow motion makes them rarer, not shorter: the delta is 0.02 at
    // scale 0.1 too.
    if (c.steps > 0) {
        EXPECT_FLOAT_EQ(stepDelta, 0.02f) << "deltaTime in a step is the step";
    }
}

// One frame is 0.0167 s, too short for a step; two are 0.0333 s and give one, with the rest
// carried over. At scale 0.1, 60 frames are 0.1 s of game time, hence 5 steps.
INSTANTIATE_TEST_SUITE_P(Scales, FixedSteps,
                         ::testing::Values(StepCase{1.0f, 60, 50}, StepCase{1.0f, 600, 500},
                                           StepCase{1.0f, 1, 0}, StepCase{1.0f, 2, 1},
                                           StepCase{0.0f, 600, 0}, StepCase{0.1f, 60, 5},
                                           StepCase{0.1f, 600, 50}, StepCase{0.5f, 60, 25}));

TEST_F(Clocks, EverySecondOfFramesHasFiftySteps) {
    // No drift: the rounding allowance must not let steps pile up over a long run.
    Recorder* r = owner();
    // Each second is checked on its own, because a total of 1500 would hide a second with 49 steps
    // followed by one with 51. That is the likely slip: the 50th step falls due exactly at frame
    // 60, and 1/60 and 0.02 have no exact binary form.
    for (int second = 0; second < 30; ++second) {
        int before = r->fixedUpdates;
        frames(60);
        ASSERT_EQ(r->fixedUpdates - before, 50) << "second " << second;
    }
}

struct ClampCase {
    double realDelta;
    float scale;
    double gameDelta;
    int steps;
};

class FrameDelta : public Clocks, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(FrameDelta, IsClampedBeforeScaling) {
    const ClampCase& c = GetParam();
    world.time().setScale(c.scale);
    Recorder* r = owner();
    // No expected delta is negative, so -1 left in either variable means that the update did not
    // run.
    float seen = -1;
    float seenUnscaled = -1;
    r->whenUpdate = [&](Recorder& self) {
        seen = self.time().deltaTime();
        seenUnscaled = self.time().unscaledDeltaTime();
    };
    world.runFrame(c.realDelta);
    EXPECT_FLOAT_EQ(seen, static_cast<float>(c.gameDelta));
    // The unscaled delta escapes the upper clamp: a frame of 1.0 s reports 1.0 here and 1/3 as
    // game delta. Only a negative delta is raised to 0.
    EXPECT_FLOAT_EQ(seenUnscaled, static_cast<float>(std::max(0.0, c.realDelta)));
    EXPECT_NEAR(world.time().gameTime(), c.gameDelta, 1e-6);
    EXPECT_NEAR(world.time().realTime(), std::max(0.0, c.realDelta), 1e-9)
        << "real time follows the wall clock, hitches included";
    EXPECT_EQ(r->fixedUpdates, c.steps);
}

// Steps follow the clamped game delta: 1/3 s holds 16 whole steps of 0.02 s, 1/6 s holds 8, and
// 0.2 s at scale 0.1 is just one step.
INSTANTIATE_TEST_SUITE_P(
    Deltas, FrameDelta,
    ::testing::Values(ClampCase{1.0 / 60, 1.0f, 1.0 / 60, 0}, ClampCase{1.0, 1.0f, 1.0 / 3, 16},
                      ClampCase{1.0, 0.5f, 1.0 / 6, 8}, ClampCase{1.0 / 3, 1.0f, 1.0 / 3, 16},
                      ClampCase{0.2, 0.1f, 0.02, 1}, ClampCase{-0.5, 1.0f, 0.0, 0}));

// The steps of one frame stand for moments spread over its real time as the game time
// they end at is; outside a step it is the frame's real time.
TEST_F(Clocks, EachFixedStepStandsForItsShareOfTheFramesRealTime) {
    struct Case {
        const char* name;
        float scale;
        std::vector<double> frames;     // real deltas; the steps of the last are compared
        std::vector<double> stepTimes;  // the real time each of them stands for
    };
    const Case cases[] = {
        // 0.1 s: game time 0 -> 0.1, steps end at 0.02 .. 0.1.
        {"a long frame", 1.0f, {0.1}, {0.02, 0.04, 0.06, 0.08, 0.1}},
        // The second 1/60 s frame (game 1/60 -> 2/60) holds the step ending at 0.02.
        {"60 frames a second", 1.0f, {1.0 / 60, 1.0 / 60}, {0.02}},
        // Half speed: 0.1 s of real time is 0.05 of game time, steps at game 0.02, 0.04.
        {"half speed", 0.5f, {0.1}, {0.04, 0.08}},
        // Clamped: 1 s of real time carries 1/3 s of game time, 16 steps over the second.
        {"a hitch",
         1.0f,
         {1.0},
         {0.06, 0.12, 0.18, 0.24, 0.3, 0.36, 0.42, 0.48, 0.54, 0.6, 0.66, 0.72, 0.78, 0.84, 0.9,
          0.96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.time().setScale(c.scale);
        std::vector<double> seen;
        w.addHook(FramePhase::FixedStep,
                  [&](World& self) { seen.push_back(self.time().stepRealTime()); });
        for (double dt : c.frames) {
            seen.clear();
            w.runFrame(dt);
        }
        ASSERT_EQ(seen.size(), c.stepTimes.size());
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.stepTimes[i], 1e-9);
        EXPECT_EQ(w.time().stepRealTime(), w.time().realTime());
    }
}

TEST(TimeScale, IsNeverNegativeAndReportsOnlyRealChanges) {
    Time time;
    std::vector<float> heard;
    time.setScaleObserver([&](float s) { heard.push_back(s); });
    time.setScale(0.1f);
    time.setScale(0.1f);
    time.setScale(-3.0f);
    time.setScale(1.0f);
    // Four calls, three reports: the repeated 0.1 is silent, and -3 is heard as 0, the value
    // stored, not the value asked for.
    EXPECT_EQ(heard, (std::vector<float>{0.1f, 0.0f, 1.0f}));
    EXPECT_EQ(time.timeScale(), 1.0f);
}

// ---- sequences -------------------------------------------------------------------

Sequence steps(std::vector<int>* out, int id) {
    // Each entry is the sequence's id times ten plus its stage, so 21 means sequence 2 before its
    // first wait.
    out->push_back(id * 10 + 1);
    co_await nextFrame();
    out->push_back(id * 10 + 2);
    co_await waitGame(0.05);
    out->push_back(id * 10 + 3);
}

TEST_F(Clocks, ASequenceRunsAtOnceToItsFirstWaitAndSeveralRunTogether) {
    std::vector<int> trace;
    owner()->startSequence(steps(&trace, 1));
    // The first entry is there before any frame has run: startSequence itself runs the body up to
    // its first co_await.
    EXPECT_EQ(trace, (std::vector<int>{11}));
    owner()->startSequence(steps(&trace, 2));
    EXPECT_EQ(trace, (std::vector<int>{11, 21}));
    EXPECT_EQ(world.sequences().running(), 2u);
    world.runFrame(kFrame);
    EXPECT_EQ(trace, (std::vector<int>{11, 21, 12, 22})) << "resumed in the order started";
    // Three frames of 1/60 s make exactly 0.05 s. The frame in which the wait began does not count
    // towards it, and rounding must not push the end to a fourth frame.
    frames(3);  // 0.05 s of game time after the second step
    EXPECT_EQ(trace, (std::vector<int>{11, 21, 12, 22, 13, 23}));
    EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(Clocks, SequenceStartedDuringUpdateWaitsAtLeastOneFrame) {
    int ticks = 0;
    owner()->whenUpdate = [&](Recorder& self) {
        self.whenUpdate = nullptr;
        self.startSequence(countFrames(&ticks));
    };
    world.runFrame(kFrame);
    // The counter was started inside this frame's update, yet its nextFrame must not be met by the
    // same frame; the first tick belongs to the second one.
    EXPECT_EQ(ticks, 0);
    world.runFrame(kFrame);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Clocks, DeactivationStopsSequencesForGood) {
    Recorder* r = owner();
    int ticks = 0;
    bool freed = false;
    SequenceId counter = r->startSequence(countFrames(&ticks));
    // 0.5 s is 30 frames, so this sequence is still waiting after the 3 frames below, and the 60
    // after reactivation would be ample to finish it had it survived.
    SequenceId waiter = r->startSequence(waitThenNote(0.5, "resumed", &freed));
    frames(3);
    EXPECT_EQ(ticks, 3);

    r->gameObject().setActive(false);
    EXPECT_FALSE(world.sequences().isRunning(counter));
    EXPECT_FALSE(world.sequences().isRunning(waiter));
    EXPECT_TRUE(freed) << "the coroutine frame is released at once";
    r->gameObject().setActive(true);
    // Drops the lines written by switching the object off and on, so that only the sequence's own
    // note could fill the journal afterwards.
    takeJournal();
    frames(60);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(journal().empty()) << "a stopped sequence never resumes, even after reactivation";
}

TEST_F(Clocks, DeactivatingAParentStopsTheChildsSequences) {
    Recorder* parent = owner();
    Recorder* child = objectWithRecorder("Child", &parent->gameObject());
    int ticks = 0;
    child->startSequence(countFrames(&ticks));
    world.runFrame(kFrame);
    // Only the parent is switched, and no frame runs in between. The child's sequence must stop
    // during the call itself, since a check made once per frame would find everything active
    // again.
    parent->gameObject().setActive(false);
    parent->gameObject().setActive(true);
    frames(5);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Clocks, DisablingOnlyTheBehaviourKeepsItsSequences) {
    Recorder* r = owner();
    int ticks = 0;
    r->startSequence(countFrames(&ticks));
    // Sequences hang on the object being active, not on the behaviour being enabled: the counter
    // goes on for 4 frames while the behaviour gets no update.
    r->setEnabled(false);
    frames(4);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(r->updates, 0);
}

TEST_F(Clocks, ASequenceNeedsAnActiveOwner) {
    Recorder* r = owner();
    r->gameObject().setActive(false);
    std::vector<int> trace;
    // The returned id tests false, and the body must not run even to its first wait, which would
    // have put 11 in the trace.
    EXPECT_FALSE(r->startSequence(steps(&trace, 1)));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(Clocks, ASequenceOnAnObjectBeingDestroyedDoesNotStart) {
    GameObject* parent = world.createObject("Parent");
    Recorder* child = world.createObject("Child", parent)->addComponent<Recorder>("Child");
    // The request only marks the parent, so the child is still there to be called. The start is
    // refused because an ancestor is due to go.
    world.destroy(parent);  // the child goes with it at the end of the frame
    std::vector<int> trace;
    EXPECT_FALSE(child->startSequence(steps(&trace, 1)));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(Clocks, DestroyStopsSequencesAtTheEndOfTheFrame) {
    Recorder* r = owner();
    int ticks = 0;
    SequenceId id = r->startSequence(countFrames(&ticks));
    world.destroy(&r->gameObject());
    world.runFrame(kFrame);
    EXPECT_EQ(ticks, 1) << "still runs in the frame of the request";
    // Asked through the id and the world, because the component is gone by now and r must no
    // longer be used.
    EXPECT_FALSE(world.sequences().isRunning(id));
    frames(3);
    EXPECT_EQ(ticks, 1);
}

Sequence stopsItself(World* world, SequenceId* self, int* after) {
    // This wait is what makes *self valid: startSequence runs the body up to here before it
    // returns the id that the caller stores.
    co_await nextFrame();
    // Stopping the running sequence does not unwind it. The code below runs on to the next
    // co_await, from which it is never resumed, so the count ends at 1.
    world->sequences().stop(*self);
    ++*after;  // runs on to the next wait
    co_await nextFrame();
    ++*after;
}

TEST_F(Clocks, ASequenceMayStopItself) {
    SequenceId id;
    int after = 0;
    id = owner()->startSequence(stopsItself(&world, &id, &after));
    frames(5);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(world.sequences().running(), 0u);
}

Sequence deactivatesOwner(GameObject* owner, int* after) {
    co_await nextFrame();
    // Deactivation stops the owner's sequences, this one among them, while its body is still
    // executing. Its coroutine frame has to last until the next co_await.
    owner->setActive(false);
    co_await nextFrame();
    ++*after;
}

TEST_F(Clocks, ASequenceMayDeactivateItsOwner) {
    int after = 0;
    owner()->startSequence(deactivatesOwner(&owner()->gameObject(), &after));
    frames(3);
    // Reactivation gives a sequence that was wrongly kept the chance to resume and raise the
    // count.
    owner()->gameObject().setActive(true);
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(Clocks, StoppingOneSequenceLeavesTheOthers) {
    int a = 0;
    int b = 0;
    SequenceId first = owner()->startSequence(countFrames(&a));
    owner()->startSequence(countFrames(&b));
    world.runFrame(kFrame);
    owner()->stopSequence(first);
    frames(2);
    // The stopped counter keeps its 1 from the first frame, while the other adds 2 to reach 3.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    owner()->stopAllSequences();
    frames(2);
    EXPECT_EQ(b, 3);
}

// The delay of 1 s takes 60 / scale frames. The cases sit in pairs on either side of the due
// frame, 59 and 60 or 599 and 600, so being one frame out either way fails.
struct DelayCase {
    float scale;
    int frames;
    bool called;
};

class InvokeLater : public Clocks, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(InvokeLater, CountsGameTime) {
    const DelayCase& c = GetParam();
    world.time().setScale(c.scale);
    bool called = false;
    owner()->invokeLater(1.0, [&] { called = true; });
    frames(c.frames);
    EXPECT_EQ(called, c.called);
}

INSTANTIATE_TEST_SUITE_P(Scales, InvokeLater,
                         ::testing::Values(DelayCase{1.0f, 59, false}, DelayCase{1.0f, 60, true},
                                           DelayCase{0.1f, 599, false}, DelayCase{0.1f, 600, true},
                                           DelayCase{0.0f, 6000, false}));

TEST_F(Clocks, InvokeLaterStopsWithItsOwner) {
    bool called = false;
    owner()->invokeLater(0.1, [&] { called = true; });
    owner()->gameObject().setActive(false);
    owner()->gameObject().setActive(true);
    // 0.1 s is only 6 frames, so a call that survived the switch would have come long before the
    // end of these 30.
    frames(30);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace velmar::test
