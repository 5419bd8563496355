// Frame cost of the tween runner with 10,000 tweens running: float tweens that write
// through a setter, and typed tweens (local scale) that write their target directly.
// Goal: well under a millisecond a frame for either (100 ns a tween at most).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/tween/tweens.h"

namespace velmar {
namespace {

constexpr int kTweens = 10000;
constexpr float kLong = 1e6f;  // seconds: no tween ends during a run
constexpr double kFrame = 1.0 / 60.0;

// One world frame (the hook phases with nothing else to do) plus the tween step.
void BM_FloatTweens(benchmark::State& state) {
    World world;
    Tweens& tweens = Tweens::of(world);
    std::vector<float> values(kTweens);
    GameObject* owner = world.createObject("Owner");
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        tweens.floatTween(owner, 0, 1, kLong, [v](float x) { *v = x; });
    }
    world.runFrame(kFrame);
    for (auto _ : state) {
        world.runFrame(kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_FloatTweens)->Unit(benchmark::kMicrosecond);

void BM_ScaleTweens(benchmark::State& state) {
    World world;
    Tweens& tweens = Tweens::of(world);
    for (int i = 0; i < kTweens; ++i) {
        GameObject* o = world.createObject("Button");
        tweens.scaleTo(o->transform(), Vec3(2), kLong).ease(Ease::OutElastic);
    }
    world.runFrame(kFrame);
    for (auto _ : state) world.runFrame(kFrame);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_ScaleTweens)->Unit(benchmark::kMicrosecond);

// Churn: 10,000 short float tweens, each restarted when it completes (a tenth of a
// second each), so starts, completions and compaction are part of every frame.
void BM_ShortTweensRestarting(benchmark::State& state) {
    World world;
    Tweens& tweens = Tweens::of(world);
    std::vector<float> values(kTweens);
    struct Restart {
        Tweens& tweens;
        float* value;
        void operator()() const {
            tweens.floatTween(nullptr, 0, 1, 0.1f, [v = value](float x) { *v = x; })
                .onComplete(*this);
        }
    };
    for (int i = 0; i < kTweens; ++i) Restart{tweens, &values[i]}();
    world.runFrame(kFrame);
    for (auto _ : state) {
        world.runFrame(kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_ShortTweensRestarting)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
