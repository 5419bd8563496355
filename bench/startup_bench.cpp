// Start-up of the game as a player sees it: from starting the program to its first
// frame presented in the window, and the memory it peaks at on the way.
//   BM_StartupToFirstFrame: forks and runs `velmar --frames 1 --trace` in a window on the
//     current display (a virtual one in CI). The time runs from just before the fork to
//     the moment the program reports its first frame swapped, stamped by the program
//     with the system-wide monotonic clock; peak memory is the child's ru_maxrss.
// Counters: first_frame_ms (mean), peak_rss_mb (largest). Goals: at most 300 ms and
// 150 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Startup {
    bool ok = false;
    std::string problem;
    double firstFrameSeconds = 0;
    double peakMb = 0;
};

// One start of the program, to its first frame and its exit.
Startup startOnce(const fs::path& dataDir) {
    Startup s;
    int out[2];
    if (::pipe(out) != 0) {
        s.problem = "cannot make a pipe";
        return s;
    }
    std::vector<std::string> args = {VELMAR_PROGRAM, "--frames",   "1",
                                     "--trace",      "--data-dir", dataDir.string()};
    double started = monotonicSeconds();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        s.problem = "the program failed (is there a display?)";
        return s;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("ev", "") == "frame" && j.value("first", false)) {
            s.firstFrameSeconds = j["monotonic"].get<double>() - started;
            s.ok = true;
        }
    }
    if (!s.ok) s.problem = "no first-frame line in the trace";
    s.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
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
        if (!s.ok) {
            state.SkipWithError(s.problem.c_str());
            break;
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
