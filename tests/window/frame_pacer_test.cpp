// The frame pacer's schedule, as a function of the times frames end at.
#include "platform/window/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar {
namespace {

using namespace std::chrono_literals;
using TimePoint = FramePacer::TimePoint;

TimePoint at(std::chrono::nanoseconds t) {
    return TimePoint{t};
}

TEST(FramePacer, PeriodOfARate) {
    EXPECT_EQ(FramePacer::periodOf(60), 16'666'667ns);
    EXPECT_EQ(FramePacer::periodOf(30), 33'333'333ns);
    EXPECT_EQ(FramePacer::periodOf(0), 0ns);
    EXPECT_EQ(FramePacer::periodOf(-1), 0ns);
}

// Each case: frames ending at the given times, with a 10 ms period started at 0; the
// wait each one gets.
TEST(FramePacer, ScheduleOfFramesEndingEarlyAndLate) {
    struct Frame {
        std::chrono::nanoseconds endsAt;
        std::chrono::nanoseconds sleepUntil;
        std::chrono::nanoseconds deadline;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {"on time: deadlines a period apart, sleeping to a millisecond before each",
         {{2ms, 9ms, 10ms}, {13ms, 19ms, 20ms}, {21ms, 29ms, 30ms}}},
        {"close to the deadline: no sleep, only the yield to it",
         {{9'500us, 9'500us, 10ms}, {13ms, 19ms, 20ms}}},
        {"a little late: the next frame starts at once and the schedule holds",
         {{12ms, 12ms, 12ms}, {15ms, 19ms, 20ms}}},
        {"more than a period late: a new schedule from the late frame",
         {{35ms, 35ms, 35ms}, {37ms, 44ms, 45ms}}},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.setPeriod(10ms);
        pacer.restart(at(0ns));
        for (const Frame& f : c.frames) {
            FramePacer::Wait w = pacer.frameEnded(at(f.endsAt));
            EXPECT_EQ(w.sleepUntil, at(f.sleepUntil)) << c.name << " at " << f.endsAt.count();
            EXPECT_EQ(w.deadline, at(f.deadline)) << c.name << " at " << f.endsAt.count();
        }
    }
}

TEST(FramePacer, NoPeriodMeansNoWaitAndAFreshScheduleAfterwards) {
    FramePacer pacer;
    pacer.setPeriod(0ns);
    FramePacer::Wait w = pacer.frameEnded(at(5ms));
    EXPECT_EQ(w.sleepUntil, at(5ms));
    EXPECT_EQ(w.deadline, at(5ms));

    // Pacing switched on later starts from the frame it was switched on at, not from
    // whatever schedule there was before.
    pacer.setPeriod(10ms);
    w = pacer.frameEnded(at(100ms));
    EXPECT_EQ(w.deadline, at(110ms));
    EXPECT_EQ(w.sleepUntil, at(109ms));
}

TEST(FramePacer, AChangedPeriodTakesEffectFromTheNextDeadline) {
    FramePacer pacer;
    pacer.setPeriod(10ms);
    pacer.restart(at(0ns));
    EXPECT_EQ(pacer.frameEnded(at(1ms)).deadline, at(10ms));
    pacer.setPeriod(20ms);
    EXPECT_EQ(pacer.frameEnded(at(11ms)).deadline, at(30ms));
}

}  // namespace
}  // namespace velmar
