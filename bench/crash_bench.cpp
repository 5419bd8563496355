// Crash mode's cost per frame, measured on the real content: the crash scene "Gameplay"
// with level 1 (a barrier, a boost pad and a ramp) and the first car, loaded and run
// headless exactly as the program does, without a window or the program's wiring.
//   BM_CrashFrame: one 1/60 s frame while the car drives at the barrier (physics, the
//     car, the level's props, cameras and tweens all running).
//   BM_CrashAttempt: a whole scripted attempt that wins, from the scene load through
//     the slow motion to the end of the closing wait.
// Both report frames per second and simulated seconds per wall second ("x_realtime");
// goal: at least 300x real time on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crash/crash_components.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace {

using namespace velmar;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;  // a headless frame
constexpr int kLevel = 1;
constexpr int kAttemptFrames = 20 * 60;  // win at about 12 s, 2 s slow motion, 5 s wait

// The level's winning route, as key changes at loop times (seconds since the load).
struct KeyChange {
    double t;
    const char* key;
    bool down;
};
const std::vector<KeyChange> kRoute = {{4.5, "Up", true},
                                       {6.0, "Right", true},
                                       {6.45, "Right", false},
                                       {6.45, "Left", true},
                                       {7.05, "Left", false}};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "crash_bench: %s\n", what.c_str());
    std::exit(1);
}

// The shared content and component types, loaded once per process as the program does.
const SceneRegistry& content() {
    static const std::unique_ptr<SceneRegistry> registry = [] {
        const fs::path dir = VELMAR_CONTENT_DIR;
        if (auto err = materials().loadFile(dir / "materials.json")) fail(*err);
        if (auto err = audioClips().load(dir / "sounds.json")) fail(*err);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
        auto r = std::make_unique<SceneRegistry>(dir);
        if (auto err = r->load()) fail(*err);
        return r;
    }();
    return *registry;
}

// One attempt's world: the crash scene loaded for the level, driven by the route.
class Attempt {
public:
    Attempt() : manager_(world_, content()) {
        if (auto err = world_.layers().load(content().contentDir() / "layers.json")) fail(*err);
        resetInput();
        input().attach(world_);
        VelmarGame::resetGlobalValues();
        VelmarGame::GlobalValues::selectedMode = 0;
        VelmarGame::GlobalValues::selectedLevel = kLevel;
        VelmarGame::GlobalValues::selectedCar = 0;
        velmar::random().seed(Random::kDefaultSeed);
        RenderSystem::of(world_).setDrawing(false);  // as the headless program runs
        if (auto err = manager_.loadFirst("Gameplay")) fail(*err);
    }
    ~Attempt() { world_.unloadScene(); }

    void frame() {
        const double t = frames_ * kFrame;
        while (next_ < kRoute.size() && kRoute[next_].t <= t + 1e-9) {
            input().setKey(kRoute[next_].key, kRoute[next_].down);
            ++next_;
        }
        world_.runFrame(kFrame);
        ++frames_;
    }
    void runUntil(double seconds) {
        while (frames_ * kFrame < seconds) frame();
    }
    double seconds() const { return frames_ * kFrame; }
    World& world() { return world_; }

private:
    World world_;
    SceneManager manager_;
    std::size_t next_ = 0;
    long long frames_ = 0;
};

void reportRates(benchmark::State& state, double frames) {
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
}

// Frames from the boost pad to just before the barrier: the busiest stretch of driving.
void BM_CrashFrame(benchmark::State& state) {
    constexpr double kFrom = 5.0, kTo = 8.5;
    auto attempt = std::make_unique<Attempt>();
    attempt->runUntil(kFrom);
    double frames = 0;
    for (auto _ : state) {
        if (attempt->seconds() >= kTo) {
            state.PauseTiming();
            attempt.reset();
            attempt = std::make_unique<Attempt>();
            attempt->runUntil(kFrom);
            state.ResumeTiming();
        }
        attempt->frame();
        frames += 1;
    }
    reportRates(state, frames);
}
BENCHMARK(BM_CrashFrame)->Unit(benchmark::kMicrosecond);

void BM_CrashAttempt(benchmark::State& state) {
    double frames = 0;
    bool won = true;
    for (auto _ : state) {
        Attempt attempt;
        for (int i = 0; i < kAttemptFrames; ++i) attempt.frame();
        frames += kAttemptFrames;
        won = won && VelmarGame::GlobalValues::isWinner;
    }
    if (!won) state.SkipWithError("the scripted attempt did not win");
    reportRates(state, frames);
}
BENCHMARK(BM_CrashAttempt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
