// Helpers for the scene renderer's tests: hand-built frames (a camera, meshes, fog),
// an offscreen target to draw into and read back, and quality levels to draw under.
#pragma once

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>

#include "gl/gl_test_support.h"
#include "platform/app/app_services.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/render_frame.h"

namespace velmar::test {

inline constexpr Color kClear{0.2f, 0.4f, 0.7f, 1};
inline constexpr int kWidth = 160;
inline constexpr int kHeight = 96;

// A camera at `eye` looking at `target` (camera space looks along +Z, +X right).
inline CameraView cameraLookingAt(Vec3 eye, Vec3 target, Vec3 up = Vec3(0, 1, 0)) {
    CameraView camera;
    camera.position = eye;
    camera.view = glm::lookAtLH(eye, target, up);
    camera.clearColor = kClear;
    camera.nearClip = 0.1f;
    camera.farClip = 500;
    return camera;
}

inline MeshShape shape(const std::string& name, Vec3 size) {
    MeshShape s;
    s.shape = name;
    s.size = size;
    return s;
}

inline DrawItem drawOf(const Mesh& mesh, Vec3 position, Color colour, int layer = 0) {
    DrawItem item;
    item.mesh = &mesh;
    item.meshVersion = 1;
    item.world = glm::translate(Mat4(1), position);
    item.material.color = colour;
    item.material.roughness = 1;  // no highlight, so colours are easy to predict
    item.layer = layer;
    return item;
}

// A frame lit straight from behind the camera (so faces toward it are fully lit),
// with a neutral ambient.
inline RenderFrame frameWith(CameraView camera) {
    RenderFrame frame;
    frame.cameras.push_back(camera);
    frame.lighting.sunDirection = Vec3(0, 0, 1);
    frame.lighting.sunColor = Color{1, 1, 1, 1};
    frame.lighting.sunIntensity = 0.7f;
    frame.lighting.ambient = Color{0.3f, 0.3f, 0.3f, 1};
    return frame;
}

// Quality levels for the tests, by name: "Plain" (no shadows, no effects, native size)
// and "Full" (shadows and effects).
inline void useQuality(const std::string& name) {
    std::string error;
    std::optional<QualitySettings> table = QualitySettings::parse(R"({"levels": [
        {"name": "Plain", "shadows": false, "heavyEffects": false, "resolution": null, "msaa": 0},
        {"name": "Full", "shadows": true, "heavyEffects": true, "resolution": null, "msaa": 0}
    ]})",
                                                                  "test quality", error);
    ASSERT_TRUE(table) << error;
    services().setQualityTable(*table);
    services().setQualityLevelByName(name);
}

// Fixture: a renderer drawing into an offscreen target of the test size.
class RendererTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useQuality("Plain");
        std::string error;
        target_ = GlFramebuffer::create(kWidth, kHeight, error);
        ASSERT_NE(target_, nullptr) << error;
        renderer_ = std::make_unique<GlRenderer>();
        renderer_->setViewport(kWidth, kHeight);
    }
    void TearDown() override {
        renderer_.reset();
        target_.reset();
        resetServices();
    }

    // Draws the frame into the target and reads the whole target back.
    RgbaImage draw(const RenderFrame& frame) {
        target_->bind();
        renderer_->submit(frame);
        return RgbaImage::readFramebuffer(renderer_->viewportWidth(), renderer_->viewportHeight());
    }

    std::unique_ptr<GlFramebuffer> target_;
    std::unique_ptr<GlRenderer> renderer_;
};

// The pixel (top-left origin) a world point lands on in an image of the given size.
inline std::pair<int, int> pixelOf(const CameraView& camera, Vec3 point, int width, int height) {
    const Mat4 projection =
        glm::perspectiveLH(glm::radians(camera.fieldOfView), width / static_cast<float>(height),
                           camera.nearClip, camera.farClip);
    const Vec4 clip = projection * camera.view * Vec4(point, 1);
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * width;
    const float y = (0.5f - clip.y / clip.w * 0.5f) * height;
    return {static_cast<int>(x), static_cast<int>(y)};
}

inline Rgba8 rgba8(Color c) {
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    };
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

}  // namespace velmar::test
