// Shared by the OpenGL tests: an offscreen context for the whole test program, and
// PNG reading for checking written files. A machine with a display must give a
// context (the test fails otherwise); only a shell without one skips.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gl/gl_context.h"
#include "platform/gl/rgba_image.h"

namespace velmar::test {

inline bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// One context per test program: making and dropping one per test is slow with a
// software driver and gains nothing.
inline GlContext* sharedContext(std::string& error) {
    static std::string firstError;
    static std::unique_ptr<GlContext> context = GlContext::createOffscreen(64, 64, firstError);
    error = firstError;
    if (context) context->makeCurrent();
    return context.get();
}

// Fixture base: skips without a display, fails when a display gives no context.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "no display: OpenGL tests need one (xvfb-run)";
        std::string error;
        context_ = sharedContext(error);
        ASSERT_NE(context_, nullptr) << error;
    }
    GlContext* context_ = nullptr;
};

// A PNG file decoded back to pixels (empty when it cannot be read).
RgbaImage readPngImage(const std::filesystem::path& path);

// Mean absolute difference of the channels of two colours, 0..255.
inline int colourDistance(Rgba8 a, Rgba8 b) {
    return (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) / 3;
}

}  // namespace velmar::test
