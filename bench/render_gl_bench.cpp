// The OpenGL scene renderer's cost on the real content: the crash scene "Gameplay"
// (level 1, the first car) loaded as the program does and run two seconds in, then
// drawn offscreen with a GlRenderer. Needs a display (a virtual one serves).
//   BM_SceneFrame/W/H/Q: GlRenderer::submit + glFinish of the collected frame at a
//     W x H viewport under quality level Q; counters give the time of an empty frame
//     (one camera, nothing drawn) at the same size and the ratio of the two.
//   BM_CollectDrawLists: the RenderSystem's collection alone (the back end does
//     nothing), with its cost per draw item.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "crash/crash_components.h"
#include "platform/app/app_services.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/input/input.h"
#include "platform/render/gl_renderer.h"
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

constexpr double kFrame = 1.0 / 60.0;
constexpr double kSettle = 2.0;  // seconds run before measuring: the car on its wheels

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "render_gl_bench: %s\n", what.c_str());
    std::exit(1);
}

// Keeps nothing: collection is measured on its own, and the drawn frame is read from
// the RenderSystem afterwards.
class DiscardingBackend : public RenderBackend {
public:
    void submit(const RenderFrame&) override {}
};

// The context, the content and a world with the Gameplay scene, made once.
struct Bench {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<SceneRegistry> scenes;
    World world;
    std::unique_ptr<SceneManager> manager;
    std::shared_ptr<DiscardingBackend> discard = std::make_shared<DiscardingBackend>();

    Bench() {
        std::string error;
        context = GlContext::createOffscreen(64, 64, error);
        if (!context) fail(error);
        const fs::path dir = VELMAR_CONTENT_DIR;
        auto quality = QualitySettings::loadFile((dir / "quality.json").string(), error);
        if (!quality) fail(error);
        services().setQualityTable(*quality);
        if (auto err = materials().loadFile(dir / "materials.json")) fail(*err);
        if (auto err = audioClips().load(dir / "sounds.json")) fail(*err);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
        scenes = std::make_unique<SceneRegistry>(dir);
        if (auto err = scenes->load()) fail(*err);
        if (auto err = world.layers().load(dir / "layers.json")) fail(*err);
        input().attach(world);
        VelmarGame::resetGlobalValues();
        VelmarGame::GlobalValues::selectedMode = 0;
        VelmarGame::GlobalValues::selectedLevel = 1;
        VelmarGame::GlobalValues::selectedCar = 0;
        velmar::random().seed(Random::kDefaultSeed);
        RenderSystem::of(world).setBackend(discard);
        manager = std::make_unique<SceneManager>(world, *scenes);
        if (auto err = manager->loadFirst("Gameplay")) fail(*err);
        for (double t = 0; t < kSettle; t += kFrame) world.runFrame(kFrame);
        if (RenderSystem::of(world).frame().cameras.empty()) fail("the scene has no camera");
    }
    const RenderFrame& frame() { return RenderSystem::of(world).frame(); }
};

Bench& bench() {
    static Bench b;
    return b;
}

// Milliseconds per submit + glFinish of `frame`, over `count` frames.
double timeFrames(GlRenderer& renderer, const RenderFrame& frame, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        renderer.submit(frame);
        glFinish();
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

void BM_SceneFrame(benchmark::State& state) {
    Bench& b = bench();
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    services().setQualityLevel(static_cast<int>(state.range(2)));
    std::string error;
    auto target = GlFramebuffer::create(width, height, error);
    if (!target) fail(error);
    target->bind();
    GlRenderer renderer;
    renderer.setViewport(width, height);

    RenderFrame empty;
    empty.cameras.push_back(b.frame().cameras.front());
    empty.lighting = b.frame().lighting;
    empty.fog = b.frame().fog;
    timeFrames(renderer, b.frame(), 5);  // uploads and targets made outside the timing
    const double emptyMs = timeFrames(renderer, empty, 30);

    for (auto _ : state) {
        renderer.submit(b.frame());
        glFinish();
    }
    const double sceneMs = timeFrames(renderer, b.frame(), 30);
    state.counters["draws"] = static_cast<double>(b.frame().draws.size());
    state.counters["scene_w"] = renderer.sceneWidth();
    state.counters["scene_h"] = renderer.sceneHeight();
    state.counters["empty_ms"] = emptyMs;
    state.counters["scene_ms"] = sceneMs;
    state.counters["x_empty"] = sceneMs / emptyMs;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
BENCHMARK(BM_SceneFrame)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Args({800, 480, 0})
    ->Unit(benchmark::kMillisecond);

void BM_CollectDrawLists(benchmark::State& state) {
    Bench& b = bench();
    RenderSystem& system = RenderSystem::of(b.world);
    for (auto _ : state) system.render();
    const auto items = static_cast<double>(system.frame().draws.size());
    state.counters["draws"] = items;
    state.counters["per_item"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CollectDrawLists)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
