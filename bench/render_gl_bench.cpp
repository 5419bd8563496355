// The OpenGL scene renderer's cost on the real content: the crash scene "Gameplay"
// loaded and played as the program plays it (bench/support), then frames of it drawn
// offscreen with a GlRenderer. Needs a display (a virtual one serves).
//   BM_SceneFrame/W/H/Q: GlRenderer::submit + glFinish of level 1 (the second level)
//     two seconds in, the car standing at the start, at a W x H viewport under quality
//     level Q; counters give the time of an empty frame (one camera, nothing drawn) at
//     the same size and the ratio of the two. The same frame has been measured since
//     the first renderer, so its figures compare across versions.
//   BM_ImpactFrame/W/H/Q: the same level's crash route half a second after the
//     impact: the slow-motion look, the sparks, the wreck and the debris in view.
//   BM_FeatureCost/F: the standing frame at 1280 x 720 on the high level with one of
//     the look's features taken out or put in (F: 0 as collected, 1 no surface
//     patterns, 2 no contact shadows, 3 no clouds, 4 no sky at all, 5 motion blur on,
//     6 the slow-motion look on); "x_full" is its time over the frame as collected.
//   BM_CollectDrawLists: the RenderSystem's collection alone (the back end does
//     nothing), with its cost per draw item.
// The program fails (exit status 1) rather than report a scene that did not load.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/app_services.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_system.h"
#include "support/crash_session.h"

namespace {

using namespace velmar;
using bench::CrashSession;
using bench::fail;
using bench::Route;
namespace fs = std::filesystem;

constexpr int kLevel = 1;
constexpr double kSettle = 2.0;          // seconds played before the standing frame
constexpr double kAfterImpact = 0.5;      // seconds played after the impact

// Keeps nothing: collection is measured on its own, and the drawn frame is read from
// the RenderSystem afterwards.
class DiscardingBackend : public RenderBackend {
public:
    void submit(const RenderFrame&) override {}
};

// A frame of the crash scene collected at some moment of a played route, kept whole
// (the meshes it points at live in the session's world).
struct Moment {
    std::unique_ptr<CrashSession> session;
    RenderFrame frame;
};

std::unique_ptr<GlContext>& context() {
    static std::unique_ptr<GlContext> made = [] {
        std::string error;
        auto c = GlContext::createOffscreen(64, 64, error);
        if (!c) fail(error);
        auto quality = QualitySettings::loadFile(
            (fs::path(VELMAR_CONTENT_DIR) / "quality.json").string(), error);
        if (!quality) fail(error);
        services().setQualityTable(*quality);
        return c;
    }();
    return made;
}

Moment collect(bool impact) {
    context();
    Moment m;
    m.session = std::make_unique<CrashSession>(kLevel, Route::Crash);
    if (impact) {
        m.session->runToImpact();
        m.session->runUntil(m.session->seconds() + kAfterImpact);
        if (!m.session->impactReached()) fail("the slow motion ended before the frame");
    } else {
        m.session->runUntil(kSettle);
    }
    RenderSystem& system = RenderSystem::of(m.session->world());
    system.setBackend(std::make_shared<DiscardingBackend>());
    system.render();
    m.frame = system.frame();
    if (m.frame.cameras.empty()) fail("the scene has no camera");
    return m;
}

Moment& standing() {
    static Moment m = collect(false);
    return m;
}

Moment& impact() {
    static Moment m = collect(true);
    return m;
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

// An offscreen target and a renderer for it, the uploads and targets made outside the
// timing by a few frames drawn first.
struct Drawing {
    std::unique_ptr<GlFramebuffer> target;
    GlRenderer renderer;

    Drawing(int width, int height, int quality, const RenderFrame& warmUp) {
        services().setQualityLevel(quality);
        std::string error;
        target = GlFramebuffer::create(width, height, error);
        if (!target) fail(error);
        target->bind();
        renderer.setViewport(width, height);
        timeFrames(renderer, warmUp, 5);
    }
    ~Drawing() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
};

void measure(benchmark::State& state, const RenderFrame& frame) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Drawing d(width, height, static_cast<int>(state.range(2)), frame);

    RenderFrame empty;
    empty.cameras.push_back(frame.cameras.front());
    empty.lighting = frame.lighting;
    empty.fog = frame.fog;
    empty.sky = frame.sky;
    const double emptyMs = timeFrames(d.renderer, empty, 30);

    for (auto _ : state) {
        d.renderer.submit(frame);
        glFinish();
    }
    const double sceneMs = timeFrames(d.renderer, frame, 30);
    state.counters["draws"] = static_cast<double>(frame.draws.size());
    state.counters["scene_w"] = d.renderer.sceneWidth();
    state.counters["scene_h"] = d.renderer.sceneHeight();
    state.counters["empty_ms"] = emptyMs;
    state.counters["scene_ms"] = sceneMs;
    state.counters["x_empty"] = sceneMs / emptyMs;
}

void BM_SceneFrame(benchmark::State& state) { measure(state, standing().frame); }
BENCHMARK(BM_SceneFrame)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Args({800, 480, 0})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond);

void BM_ImpactFrame(benchmark::State& state) {
    const RenderFrame& frame = impact().frame;
    if (!(frame.timeScale > 0 && frame.timeScale < 0.5f)) fail("the impact frame is not slowed");
    measure(state, frame);
    state.counters["particles"] = [&] {
        double n = 0;
        for (const ParticleBatch& b : frame.particles) n += static_cast<double>(b.particles.size());
        return n;
    }();
}
BENCHMARK(BM_ImpactFrame)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMillisecond);

enum Feature { AsCollected, NoPatterns, NoContactShadows, NoClouds, NoSky, MotionBlur, SlowMotion };

RenderFrame withFeature(const RenderFrame& full, Feature feature) {
    RenderFrame f = full;
    switch (feature) {
        case AsCollected: break;
        case NoPatterns:
            for (DrawItem& d : f.draws) d.material.pattern = SurfacePattern::None;
            break;
        case NoContactShadows:
            for (DrawItem& d : f.draws) d.contactShadow = false;
            break;
        case NoClouds: f.sky.clouds = 0; break;
        case NoSky: f.sky.enabled = false; break;
        case MotionBlur:
            for (CameraView& c : f.cameras) {
                c.motionBlur = true;
                c.motionBlurAmount = 0.6f;
            }
            break;
        case SlowMotion: f.timeScale = 0.2f; break;
    }
    return f;
}

void BM_FeatureCost(benchmark::State& state) {
    const RenderFrame& full = standing().frame;
    const RenderFrame frame = withFeature(full, static_cast<Feature>(state.range(0)));
    Drawing d(1280, 720, 1, full);
    const double fullMs = timeFrames(d.renderer, full, 30);
    timeFrames(d.renderer, frame, 5);  // a feature's own programs built outside the timing
    for (auto _ : state) {
        d.renderer.submit(frame);
        glFinish();
    }
    const double ms = timeFrames(d.renderer, frame, 30);
    state.counters["scene_ms"] = ms;
    state.counters["full_ms"] = fullMs;
    state.counters["x_full"] = ms / fullMs;
}
BENCHMARK(BM_FeatureCost)->DenseRange(AsCollected, SlowMotion)->Unit(benchmark::kMillisecond);

void BM_CollectDrawLists(benchmark::State& state) {
    RenderSystem& system = RenderSystem::of(standing().session->world());
    for (auto _ : state) system.render();
    const auto items = static_cast<double>(system.frame().draws.size());
    state.counters["draws"] = items;
    state.counters["per_item"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CollectDrawLists)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
