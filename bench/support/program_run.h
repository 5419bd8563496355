// One run of the velmar program as a child process, for the benchmarks that measure the
// whole program (start-up, scene load, the loop and the exit): what it printed on
// stdout, how it ended, and the wall time, processor time and peak memory it took.
#pragma once

#include <string>
#include <vector>

namespace velmar::bench {

struct ProgramRun {
    bool exited = false;  // ended by itself (not by a signal)
    int status = -1;      // its exit status when it did
    std::string out;      // everything it wrote on stdout
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user and system time
    double peakMb = 0;
    double startedAt = 0;  // the monotonic clock just before it was started
};

double monotonicSeconds();  // the system-wide monotonic clock, seconds

// Runs `args` (args[0] is the program) with stderr thrown away; `env` entries
// ("NAME=value") are set in the child unless already set.
ProgramRun runProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

}  // namespace velmar::bench
