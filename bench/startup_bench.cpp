// Start-up of the game as a player sees it: from starting the program to its first
// frame presented in the window, and the memory it peaks at on the way.
//   BM_StartupToFirstFrame: forks and runs `velmar --frames 1 --trace` in a window on the
//     current display (a virtual one in CI). The time runs from just before the fork to
//     the moment the program reports its first frame swapped, stamped by the program
//     with the system-wide monotonic clock; peak memory is the child's ru_maxrss.
// Counters: first_frame_ms (mean), peak_rss_mb (largest). Goals: at most 300 ms and
// 150 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

struct Startup {
    bool ok = false;
    std::string problem;
    double firstFrameSeconds = 0;
    double peakMb = 0;
};

// One start of the program, to its first frame and its exit.
Startup startOnce(const fs::path& dataDir) {
    Startup s;
    auto run = velmar::bench::runProgram(
        {VELMAR_PROGRAM, "--frames", "1", "--trace", "--data-dir", dataDir.string()},
        {"SDL_AUDIODRIVER=dummy"});
    if (!run.exited || run.status != 0) {
        s.problem = "the program failed to start and draw its first scene (exit status " +
                    std::to_string(run.status) + ")";
        return s;
    }
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("ev", "") == "frame" && j.value("first", false)) {
            s.firstFrameSeconds = j["monotonic"].get<double>() - run.startedAt;
            s.ok = true;
        }
    }
    if (!s.ok) s.problem = "no first-frame line in the trace";
    s.peakMb = run.peakMb;
    return s;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    fs::path dataDir = fs::temp_directory_path() / ("velmar-startup-" + std::to_string(::getpid()));
    fs::create_directories(dataDir);
    double total = 0, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        Startup s = startOnce(dataDir);
        if (!s.ok) {  // a figure without the first scene would say nothing
            fs::remove_all(dataDir);
            std::fprintf(stderr, "startup_bench: %s\n", s.problem.c_str());
            std::exit(1);
        }
        state.SetIterationTime(s.firstFrameSeconds);
        total += s.firstFrameSeconds;
        peak = std::max(peak, s.peakMb);
        ++runs;
    }
    fs::remove_all(dataDir);
    if (runs > 0) {
        state.counters["first_frame_ms"] = total / runs * 1000.0;
        state.counters["peak_rss_mb"] = peak;
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
