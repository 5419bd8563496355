// Frame cost of the engine core: a scene of 1,000 active objects with two behaviours
// each, every behaviour owning one running timed sequence, and events raised to 1,000
// handlers. Goal: at most 50 ns per behaviour update (the frame time / 2,000).
// BM_UnloadScene/N: unloading a scene of N root objects (every other one with a
// behaviour and a child), whose cost must grow in proportion to N: the BigO line reports
// the fit and "per_object" the cost of one object.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/event.h"
#include "platform/core/world.h"
#include "support/unload_timing.h"

namespace velmar {
namespace {

constexpr int kObjects = 1000;
constexpr int kBehavioursPerObject = 2;
constexpr double kFrame = 1.0 / 60.0;

// Stands for a typical small game behaviour: reads the clock, moves a little.
class Mover : public Behaviour {
  public:
    float distance = 0;
    std::uint64_t resumes = 0;

  protected:
    void update() override { distance += time().deltaTime(); }
};

Sequence longWait(Mover* /*owner*/) {
    co_await waitGame(1e9);  // never ends within a run: the cost of a parked sequence
}

Sequence everyFrame(Mover* owner) {
    for (;;) {
        co_await nextFrame();
        ++owner->resumes;
    }
}

enum class Kind { Parked, EveryFrame };

// Builds the scene as a scene load would and runs one frame so every start is done.
std::unique_ptr<World> makeScene(Kind kind) {
    auto world = std::make_unique<World>();
    {
        World::BuildScope scope(*world);
        for (int i = 0; i < kObjects; ++i) {
            GameObject* o = world->createObject("Car" + std::to_string(i));
            for (int b = 0; b < kBehavioursPerObject; ++b) o->addComponent<Mover>();
            scope.add(o);
        }
    }
    for (GameObject* o : world->roots()) {
        for (Mover* m : o->getComponents<Mover>()) {
            m->startSequence(kind == Kind::Parked ? longWait(m) : everyFrame(m));
        }
    }
    world->runFrame(kFrame);
    return world;
}

void frame(benchmark::State& state, Kind kind) {
    std::unique_ptr<World> world = makeScene(kind);
    const auto behaviours = static_cast<double>(kObjects * kBehavioursPerObject);
    if (world->updatingCount() != static_cast<std::size_t>(behaviours) ||
        world->sequences().running() != static_cast<std::size_t>(behaviours)) {
        state.SkipWithError("the scene did not come alive");
        return;
    }
    for (auto _ : state) world->runFrame(kFrame);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(behaviours));
    // Frame time per behaviour (its update plus its sequence's share): an inverted rate
    // of behaviour updates, printed as e.g. "10ns".
    state.counters["per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * behaviours,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWithParkedSequences(benchmark::State& state) {
    frame(state, Kind::Parked);
}
void BM_FrameWithSequencesResumingEveryFrame(benchmark::State& state) {
    frame(state, Kind::EveryFrame);
}
BENCHMARK(BM_FrameWithParkedSequences)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithSequencesResumingEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_RaiseEventToHandlers(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Event<int> hit;
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) hit.add([&sum](int v) { sum += v; });
    for (auto _ : state) {
        hit.raise(1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RaiseEventToHandlers)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Handlers bound to live listeners: each raise also checks every listener is alive.
void BM_RaiseEventToBoundHandlers(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    Event<int> hit;
    for (int i = 0; i < count; ++i) {
        Mover* m = world.createObject("Listener")->addComponent<Mover>();
        hit.add(*m, [m](int v) { m->distance += static_cast<float>(v); });
    }
    for (auto _ : state) hit.raise(1);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RaiseEventToBoundHandlers)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UnloadScene(benchmark::State& state) {
    bench::timeUnloads(state, [](World& world, int count) {
        {
            World::BuildScope scope(world);
            for (int i = 0; i < count; ++i) {
                GameObject* o = world.createObject("Prop");
                if (i % 2 == 0) {
                    o->addComponent<Mover>();
                    world.createObject("Part", o);
                }
                scope.add(o);
            }
        }
        world.runFrame(kFrame);  // started, as a level is when it goes
    });
}
BENCHMARK(BM_UnloadScene)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
