// Crash mode's cost, measured on the real content: the crash scene "Gameplay" loaded
// for a level and run headless exactly as the program does (bench/support), driven by
// the level's own routes from the crash-level tests.
//   BM_CrashAttempt/L/R  a whole attempt at level L, route R (0 win, 1 crash): the scene
//                        load, the drive, the slow motion, the closing wait (25 s of loop
//                        time, as the crash-level tests play it) and the unload. Reports
//                        "x_realtime", seconds played per second of wall time; goal: at
//                        least 600x counting the loop alone, 300x for the whole program
//                        (start-up included, measured outside: the closing note's table).
//   BM_CrashImpact/L     the busiest stretch of level L's crash route: the frame of the
//                        impact and the second of game time after it (the slow motion
//                        and the wreck), every frame timed on its own; "p50_us" and
//                        "p99_us" per frame over every timed frame.
//   BM_FreeModeFrame     free mode's frames beside the crash ones: the scene "FreeMode"
//                        (the whole open map, its crates and barrels, six levels of
//                        keys) driven by level 1's wreck route from the free-mode tests
//                        (a key, a crate stack that tears a door off, the fence at full
//                        speed and rammed again until the car is wrecked, the revive
//                        screen), every frame of its 90 s timed on its own; "p50_us" and
//                        "p99_us" per frame;
//                        goals: at most 2 ms and 4 ms (logic and physics, no drawing).
//   BM_CrashSceneLoad    loading the crash scene again in a running game (a retry): the
//                        old scene unloaded, the new one built from the kept parse and
//                        woken; "allocs_per_load" counts the heap allocations.
//   BM_CrashRestarts     the crash scene loaded 1,000 times in one process (a retry
//                        after every attempt); "kb_per_restart" is the growth of peak
//                        resident memory from restart 100 to the last, per restart;
//                        goal: at most 1 KiB.
// The program fails (exit status 1) when the scene does not load or a route stops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "support/allocation_count.h"
#include "support/crash_session.h"
#include "state/global_values.h"

namespace {

using namespace velmar;
using bench::CrashSession;
using bench::Route;
using Clock = std::chrono::steady_clock;

constexpr double kAttemptSeconds = 25;  // as the crash-level tests run an attempt
constexpr int kLevels = 10;

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    auto rank = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

void BM_CrashAttempt(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const Route route = state.range(1) == 0 ? Route::Win : Route::Crash;
    double played = 0;
    for (auto _ : state) {
        CrashSession attempt(level, route);
        attempt.runUntil(kAttemptSeconds);
        played += attempt.seconds();
        bool won = VelmarGame::GlobalValues::isWinner;
        if (won != (route == Route::Win)) {
            state.SkipWithError(route == Route::Win ? "the winning route did not win"
                                                    : "the crash route did not lose");
            break;
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CrashAttempt)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLevels - 1, 1), {0, 1}})
    ->ArgNames({"level", "route"})
    ->Unit(benchmark::kMillisecond);

void BM_CrashImpact(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    constexpr double kAfter = 1.0;  // seconds of game time after the impact
    std::vector<double> micros;
    for (auto _ : state) {
        // Every frame is timed; the impact's frame is the one that started the slow
        // motion, known only once it has run. The stretch runs on until a second of game
        // time has passed (in slow motion that takes several seconds of frames).
        CrashSession attempt(level, Route::Crash);
        std::vector<double> frames;
        std::size_t impact = 0;
        double hitAt = -1;
        while (hitAt < 0 || attempt.world().time().gameTime() < hitAt + kAfter) {
            if (attempt.seconds() > 60) bench::fail("the crash route never reached its hurdle");
            auto t0 = Clock::now();
            attempt.frame();
            frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            if (hitAt < 0 && attempt.impactReached()) {
                hitAt = attempt.world().time().gameTime();
                impact = frames.size() - 1;
            }
        }
        double total = 0;
        for (std::size_t i = impact; i < frames.size(); ++i) {
            micros.push_back(frames[i]);
            total += frames[i];
        }
        state.SetIterationTime(total * 1e-6);
        if (VelmarGame::GlobalValues::isWinner) {
            state.SkipWithError("the crash route won");
            break;
        }
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["frames"] = static_cast<double>(micros.size());
}
BENCHMARK(BM_CrashImpact)
    ->DenseRange(0, kLevels - 1, 1)
    ->ArgName("level")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

void BM_FreeModeFrame(benchmark::State& state) {
    constexpr double kPlayed = 90;  // the whole route: the drive, the wreck and the still wreck
    std::vector<double> micros;
    for (auto _ : state) {
        CrashSession drive("FreeMode", std::string(VELMAR_FREE_ROUTES_DIR) + "/level1_wreck.input",
                           [] {
                               VelmarGame::GlobalValues::selectedMode = 2;
                               VelmarGame::GlobalValues::freeModeLvl = 1;
                           });
        double total = 0;
        while (drive.seconds() < kPlayed) {
            auto t0 = Clock::now();
            drive.frame();
            double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            micros.push_back(us);
            total += us;
        }
        state.SetIterationTime(total * 1e-6);
        if (!VelmarGame::GlobalValues::isGameover) {
            state.SkipWithError("the wreck route did not wreck the car");
            break;
        }
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["frames"] = static_cast<double>(micros.size());
}
BENCHMARK(BM_FreeModeFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CrashSceneLoad(benchmark::State& state) {
    CrashSession session(3, Route::Crash);
    session.restart();  // the parse is kept from here on
    std::size_t allocations = 0;
    for (auto _ : state) {
        std::size_t before = bench::allocationCount();
        session.restart();
        allocations += bench::allocationCount() - before;
    }
    state.counters["allocs_per_load"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrashSceneLoad)->Unit(benchmark::kMillisecond);

void BM_CrashRestarts(benchmark::State& state) {
    constexpr int kRestarts = 1000;
    constexpr int kSettle = 100;  // allocator pools and caches fill up first
    constexpr int kFramesEach = 30;
    CrashSession session(3, Route::Crash);
    long settled = 0;
    int restarts = 0;
    for (auto _ : state) {
        session.restart();
        for (int i = 0; i < kFramesEach; ++i) session.frame();
        if (++restarts == kSettle) settled = bench::peakRssKb();
    }
    long last = bench::peakRssKb();
    state.counters["restarts"] = restarts;
    state.counters["peak_rss_kb"] = static_cast<double>(last);
    state.counters["kb_per_restart"] =
        static_cast<double>(last - settled) / static_cast<double>(kRestarts - kSettle);
}
BENCHMARK(BM_CrashRestarts)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
