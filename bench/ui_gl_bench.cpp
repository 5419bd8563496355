// The interface's cost per frame: a driving HUD of 40 widgets (buttons, meters, a
// ring, labels of a few words) turned into vertex lists on the CPU, and the same drawn
// with OpenGL into a 1280x720 offscreen target, waited for to the end. Goals:
// BM_UiBatch at most 0.2 ms; BM_UiDraw at most 3 ms even on a software rasteriser (a
// GPU draws it in a small fraction of that). Drawing needs a display (a virtual one
// serves).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/gl_ui_renderer.h"
#include "platform/ui/ui_batch.h"
#include "platform/ui/ui_frame.h"

namespace {

using namespace velmar;

constexpr int kWidth = 1280, kHeight = 720;

UiFrame hud() {
    UiFrame frame;
    frame.screenSize = {float(kWidth), float(kHeight)};
    for (int i = 0; i < 20; ++i) {
        const float x = 20.0f + float(i % 10) * 124, y = 460.0f + float(i / 10) * 124;
        UiDrawItem button;
        button.rect = {{x, y}, {110, 110}};
        button.color = {1, 1, 1, 0.5f};
        button.button = true;
        button.interactable = true;
        if (i % 5 == 0) {
            button.imageType = ImageType::Filled;
            button.fillMethod = FillMethod::Radial360;
            button.fillAmount = 0.6f;
            button.sprite = "ring";
        }
        frame.items.push_back(button);
        UiDrawItem label;
        label.widget = UiWidget::Text;
        label.rect = button.rect;
        label.color = {0.1f, 0.1f, 0.1f, 1};
        label.text = i % 2 ? "Gas" : "Nitro boost";
        label.fontPixels = 22;
        label.horizontalAlign = HorizontalAlign::Center;
        label.verticalAlign = VerticalAlign::Middle;
        frame.items.push_back(label);
    }
    return frame;
}

void BM_UiBatch(benchmark::State& state) {
    FontCache fonts(FontFace::loadInterfaceFont());
    const UiFrame frame = hud();
    UiBatch batch;
    for (auto _ : state) {
        buildUiBatch(frame, fonts, batch);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.counters["vertices"] = double(batch.vertices.size());
}
BENCHMARK(BM_UiBatch)->Unit(benchmark::kMicrosecond);

void BM_UiDraw(benchmark::State& state) {
    std::string error;
    auto context = GlContext::createOffscreen(64, 64, error);
    auto target = context ? GlFramebuffer::create(kWidth, kHeight, error) : nullptr;
    auto renderer = target ? GlUiRenderer::create(error) : nullptr;
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    target->bind();
    const UiFrame frame = hud();
    for (auto _ : state) {
        renderer->draw(frame, kWidth, kHeight);
        glFinish();  // the work done, not just queued
    }
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
