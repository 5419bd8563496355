// Whole crash attempts as a player's machine runs them: the velmar program started
// headless for one level and one of its routes (the crash-level tests' win and crash
// scripts), 25 s of loop time, then its exit, as one process each time:
//   velmar --headless --scene Gameplay --set selectedMode=0 --set selectedLevel=L
//          --input tests/crash_levels/inputs/levelL_ROUTE.input --seconds 25 --trace
//   BM_ProgramAttempt/L/R  (R: 0 win, 1 crash). "x_realtime" is the loop time played per
//     second of processor time, start-up, scene load and exit included; goal: at least
//     300x for every level. "loop_x_realtime" counts the loop alone: the same run
//     stopped after its first frame is timed too, and its cost taken off; goal: 600x.
//     "peak_rss_mb" is the child's peak memory.
//   BM_StuntAttempt/L/R  the same for a stunt course (R: 0 its winning route, 1 the wreck on
//     the spiked barrels of course 6), with the stunt-course tests' scripts:
//   velmar --headless --scene StuntGamePlay --set selectedMode=1 --set selectedLevel=L
//          --input tests/stunt_levels/inputs/levelL_ROUTE.input --seconds 25 --trace
//     goal: at least half the crash attempt's figures (150x whole, 300x the loop).
// Processor time (user + system) rather than wall time: on a shared machine it is the
// steadier of the two, and the program runs on one thread. The program fails (exit
// status 1) when a run fails or its exit state does not show the route's result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using velmar::bench::ProgramRun;

constexpr double kAttemptSeconds = 25;  // as the crash-level tests play an attempt
constexpr int kLevels = 10;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "attempt_bench: %s\n", what.c_str());
    std::exit(1);
}

const fs::path& dataDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("velmar-attempt-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] { fs::remove_all(dataDir()); });
        return d;
    }();
    return dir;
}

// The "isWinner" of the exit line of a trace; fails when there is none.
bool wonIn(const std::string& trace) {
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("ev", "") == "exit") return j["state"].value("isWinner", false);
    }
    fail("no exit line in the trace: the run did not finish");
}

// Where a mode's attempts play: its scene, its mode number and its routes.
struct Mode {
    const char* scene;
    const char* mode;
    const char* routes;
    const char* losing;  // the suffix of the losing route's file
};
const Mode kCrash{"Gameplay", "selectedMode=0", VELMAR_ROUTES_DIR, "_crash"};
const Mode kStunt{"StuntGamePlay", "selectedMode=1", VELMAR_STUNT_ROUTES_DIR, "_wreck"};

ProgramRun attempt(const Mode& m, int level, bool win, const std::string& length) {
    std::string input = std::string(m.routes) + "/level" + std::to_string(level) +
                        (win ? "_win" : m.losing) + ".input";
    ProgramRun run = velmar::bench::runProgram(
        {VELMAR_PROGRAM, "--headless", "--scene", m.scene, "--set", m.mode, "--set",
         "selectedLevel=" + std::to_string(level), "--input", input, length, "--trace",
         "--data-dir", dataDir().string()});
    if (!run.exited || run.status != 0) {
        fail(std::string(m.scene) + " level " + std::to_string(level) +
             ": the program failed (exit status " + std::to_string(run.status) + ")");
    }
    return run;
}

void timeAttempts(benchmark::State& state, const Mode& m, int level, bool win) {
    double cpu = 0, setUp = 0, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        ProgramRun whole = attempt(m, level, win, "--seconds=" + std::to_string(kAttemptSeconds));
        if (wonIn(whole.out) != win) {
            fail(std::string(m.scene) + " level " + std::to_string(level) + ": the " +
                 (win ? "winning" : "losing") + " route did not " + (win ? "win" : "lose"));
        }
        ProgramRun first = attempt(m, level, win, "--frames=1");
        state.SetIterationTime(whole.cpuSeconds);
        cpu += whole.cpuSeconds;
        setUp += first.cpuSeconds;
        peak = std::max(peak, whole.peakMb);
        ++runs;
    }
    double n = static_cast<double>(runs);
    double loop = std::max(1e-9, (cpu - setUp) / n);
    state.counters["x_realtime"] = kAttemptSeconds / (cpu / n);
    state.counters["loop_x_realtime"] = (kAttemptSeconds - 1.0 / 60) / loop;
    state.counters["peak_rss_mb"] = peak;
}

void BM_ProgramAttempt(benchmark::State& state) {
    timeAttempts(state, kCrash, static_cast<int>(state.range(0)), state.range(1) == 0);
}

// The stunt courses' winning routes; the wreck has a route on course 6 only.
void BM_StuntAttempt(benchmark::State& state) {
    timeAttempts(state, kStunt, static_cast<int>(state.range(0)), state.range(1) == 0);
}

BENCHMARK(BM_ProgramAttempt)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLevels - 1, 1), {0, 1}})
    ->ArgNames({"level", "route"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StuntAttempt)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLevels - 1, 1), {0}})
    ->Args({6, 1})
    ->ArgNames({"level", "route"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
