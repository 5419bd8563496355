// Unloading a scene of N objects, timed for the benchmarks that check it grows in
// proportion to N: `build(world, N)` makes the scene (inside a build scope, started by
// a frame) untimed, then the unload alone is timed. Reports the BigO fit (with
// ->Complexity(benchmark::oN)) and "per_object", one object's cost; a scene that does
// not go fails the benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/core/world.h"

namespace velmar::bench {

template <class Build>
void timeUnloads(benchmark::State& state, Build build) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        build(world, count);
        state.ResumeTiming();
        world.unloadScene();
    }
    if (!world.roots().empty()) state.SkipWithError("the scene did not go");
    state.SetComplexityN(count);
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace velmar::bench
