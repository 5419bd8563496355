// The scene renderer's effects and quality levels: fog in its three modes (and the sky
// meeting it), sun shadows only where the level has them, particles (alpha and
// additive, round), motion blur as streaks of what crosses the view (only with heavy
// effects), and a lower render resolution that still fills the viewport.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <set>
#include <string>

#include "platform/render/gl_renderer.h"
#include "render_gl/render_gl_test_util.h"

namespace velmar {
namespace {

using test::colourDistance;
using test::kClear;
using test::kHeight;
using test::kWidth;
using test::RendererTest;

// Draws small frames to an offscreen target and judges each effect by reading single pixels back
// and comparing them with a reference pixel or colour. Most tests walk a table of cases, setting
// the quality level or frame values before each draw because those decide what the renderer does
// with it. Thresholds are in 8-bit colour steps and leave room for shading and rounding. World
// points are turned into pixels with the same camera that draws the frame.
const Color kRed{0.9f, 0.1f, 0.1f, 1};

using GlRendererEffectsTest = RendererTest;

// The front face of the box is 59 units away. With the usual fog formulas the fog's share there is
// 59 / 100 = 0.59 for linear, 1 - exp(-0.02 * 59), about 0.69, for exponential, and 1 -
// exp(-(0.015 * 59)^2), about 0.54, for squared. Each case is therefore clearly fogged, yet the
// box still shows.
TEST_F(GlRendererEffectsTest, FogPullsFarObjectsAndTheHorizonTowardTheFogColour) {
    const auto box = buildShape(test::shape("box", {12, 12, 2}));
    const Color fogColour{0.8f, 0.8f, 0.8f, 1};
    RenderFrame clear = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    clear.draws.push_back(test::drawOf(*box, {0, 0, 60}, kRed));
    const RgbaImage plain = draw(clear);
    const Rgba8 unfogged = plain.at(kWidth / 2, kHeight / 2);
    const int before = colourDistance(unfogged, test::rgba8(fogColour));

    struct Case {
        FogMode mode;
        float density, start, end;
    };
    const Case cases[] = {{FogMode::Linear, 0, 0, 100},
                          {FogMode::Exponential, 0.02f, 0, 0},
                          {FogMode::ExponentialSquared, 0.015f, 0, 0}};
    for (const Case& c : cases) {
        // Starting from a copy of the clear frame leaves fog as the sole difference from the
        // reference image.
        RenderFrame frame = clear;
        frame.fog = FogParams{true, fogColour, c.mode, c.density, c.start, c.end};
        const RgbaImage image = draw(frame);
        const Rgba8 fogged = image.at(kWidth / 2, kHeight / 2);
        EXPECT_LT(colourDistance(fogged, test::rgba8(fogColour)), before - 40)
            << fogModeName(c.mode);
        // The box has little green and the grey fog has much, so rising green is the fog arriving.
        // The fog has equal red and green, so red staying above green means the box is not fully
        // hidden.
        EXPECT_GT(fogged.g, unfogged.g + 60) << fogModeName(c.mode);
        EXPECT_GT(fogged.r, fogged.g) << fogModeName(c.mode) << ": still partly visible";
        EXPECT_LE(colourDistance(image.at(0, kHeight / 2 - 1), test::rgba8(fogColour)), 8)
            << fogModeName(c.mode) << ": the horizon is the fog";
    }
}

TEST_F(GlRendererEffectsTest, TheSunCastsShadowsOnlyOnLevelsWithShadows) {
    const auto ground = buildShape(test::shape("plane", {60, 0, 60}));
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    // The camera looks along -Y, and an up vector parallel to that would define no orientation, so
    // +Z is passed as up.
    const CameraView camera =
        test::cameraLookingAt({0, 25, 6}, {0, 0, 6}, Vec3(0, 0, 1));  // straight down
    RenderFrame frame = test::frameWith(camera);
    frame.lighting.sunDirection = Vec3(-1, -1, 0);  // shadows fall toward -X
    frame.draws.push_back(test::drawOf(*ground, {0, 0, 6}, Color{0.7f, 0.7f, 0.7f, 1}));
    // The box spans x -1 to 1 and y 0.5 to 2.5. With the sun at 45 degrees a point at height y
    // lands at x - y, so the shadow runs from -1 - 2.5 = -3.5 to 1 - 0.5 = 0.5.
    frame.draws.push_back(test::drawOf(*box, {0, 1.5f, 6}, kRed));
    // The box's shadow covers x from -3.5 to 0.5 on the ground; +X stays in the sun.
    const auto [shadowX, shadowY] = test::pixelOf(camera, {-2.5f, 0, 6}, kWidth, kHeight);
    // The two probes mirror each other about the camera's axis and both lie clear of the box as
    // seen from above, so without shadows they should match almost exactly.
    const auto [sunX, sunY] = test::pixelOf(camera, {2.5f, 0, 6}, kWidth, kHeight);

    struct Case {
        const char* quality;
        bool shadowed;
    };
    for (const Case c : {Case{"Plain", false}, Case{"Full", true}}) {
        test::useQuality(c.quality);
        const RgbaImage image = draw(frame);
        const Rgba8 inShadow = image.at(shadowX, shadowY);
        const Rgba8 inSun = image.at(sunX, sunY);
        if (c.shadowed) {
            EXPECT_LT(inShadow.r + 40, inSun.r) << c.quality;
        } else {
            EXPECT_LE(colourDistance(inShadow, inSun), 2) << c.quality;
        }
        // A lower bound as well: a shadow drawn as plain black would pass the comparison above but
        // fails here.
        EXPECT_GT(inShadow.r, 30) << c.quality << ": ambient light still reaches the shadow";
    }
}

TEST_F(GlRendererEffectsTest, ParticlesAreRoundAndBlendAsTheirColourSuggests) {
    const CameraView camera = test::cameraLookingAt({0, 0, 0}, {0, 0, 1});
    const Rgba8 sky = draw(test::frameWith(camera)).at(kWidth / 2, kHeight / 2);
    struct Case {
        const char* name;
        Color colour;
        int layer;
        std::uint32_t mask;
    };
    const Case cases[] = {{"smoke", {0.35f, 0.35f, 0.35f, 1}, 0, ~0u},
                          {"spark", {1, 0.6f, 0.1f, 1}, 0, ~0u},
                          {"hidden layer", {0.35f, 0.35f, 0.35f, 1}, 3, ~(1u << 3)}};
    for (const Case& c : cases) {
        CameraView masked = camera;
        masked.cullingMask = c.mask;
        RenderFrame frame = test::frameWith(masked);
        frame.particles.push_back({{}, c.layer, {{Vec3(0, 0, 5), 3, c.colour}}});
        const RgbaImage image = draw(frame);
        const Rgba8 centre = image.at(kWidth / 2, kHeight / 2);
        const std::string name = c.name;
        if (name == "hidden layer") {
            EXPECT_LE(colourDistance(centre, sky), 2) << name;
            continue;
        }
        if (name == "smoke") {
            EXPECT_LT(centre.b + 60, sky.b) << name << ": covers the sky";
        } else {
            EXPECT_GT(centre.r, sky.r + 100) << name;
            // Glows: adds its light and covers only a little of what is behind, so it
            // keeps its colour against a bright sky.
            EXPECT_GE(centre.b + 2, sky.b * 6 / 10) << name << ": mostly adds light";
        }
        // The quad's corner lies outside the round sprite.
        const auto [cx, cy] = test::pixelOf(camera, {1.45f, 1.45f, 5}, kWidth, kHeight);
        EXPECT_LE(colourDistance(image.at(cx, cy), image.at(cx, cy - 30 < 0 ? 0 : cy - 30)), 12)
            << name;
        EXPECT_LE(colourDistance(image.at(cx, cy), sky), 30) << name;
    }
}

TEST_F(GlRendererEffectsTest, MotionBlurStreaksWhatMovesAcrossTheViewAndNothingElse) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    struct Case {
        const char* label;
        const char* quality;
        bool blurOn;
        float boxFrom, boxTo;        // x of the box, last frame and this one
        float cameraFrom, cameraTo;  // x of the camera
        bool streak;
    };
    const Case cases[] = {
        {"a box crossing the view", "Full", true, -0.5f, 0.5f, 0, 0, true},
        {"a box moving with the camera", "Full", true, -0.5f, 0.5f, 0, 1, false},
        {"blur switched off", "Full", false, -0.5f, 0.5f, 0, 0, false},
        {"a level without heavy effects", "Plain", true, -0.5f, 0.5f, 0, 0, false},
    };
    for (const Case& c : cases) {
        test::useQuality(c.quality);
        renderer_ = std::make_unique<GlRenderer>();
        renderer_->setViewport(kWidth, kHeight);
        auto frameAt = [&](float boxX, float cameraX) {
            CameraView camera = test::cameraLookingAt({cameraX, 0, 0}, {cameraX, 0, 1});
            camera.motionBlur = c.blurOn;
            camera.motionBlurAmount = 0.6f;
            RenderFrame frame = test::frameWith(camera);
            frame.draws.push_back(test::drawOf(*box, {boxX, 0, 6}, kRed));
            frame.draws.back().object = ObjectId{7, 1};
            return frame;
        };
        draw(frameAt(c.boxFrom, c.cameraFrom));
        const RenderFrame now = frameAt(c.boxTo, c.cameraTo);
        const RgbaImage image = draw(now);
        const CameraView& camera = now.cameras.front();
        // Just behind the box's trailing edge (where it was), level with its middle.
        auto [edgeX, midY] = test::pixelOf(camera, {c.boxTo - 1, 0, 5}, kWidth, kHeight);
        const Rgba8 behind = image.at(edgeX - 4, midY);
        // Above the box: nothing moved there, whatever the box did.
        auto [topX, topY] = test::pixelOf(camera, {c.boxTo, 1, 5}, kWidth, kHeight);
        const Rgba8 above = image.at(topX, topY - 4);
        if (c.streak) {
            EXPECT_GT(behind.r, test::rgba8(kClear).r + 40) << c.label << ": a streak behind it";
        } else {
            EXPECT_LE(colourDistance(behind, image.at(edgeX - 12, midY)), 12) << c.label;
        }
        EXPECT_LE(colourDistance(above, image.at(topX, topY - 12)), 12) << c.label << ": no double image";
        const Rgba8 middle = image.at(kWidth / 2, midY);
        EXPECT_TRUE(middle.r > 150 && middle.g < 60) << c.label << ": the box itself";
    }
}

TEST_F(GlRendererEffectsTest, ALowRenderResolutionIsScaledUpToFillTheViewport) {
    std::string error;
    auto table = QualitySettings::loadFile(VELMAR_CONTENT_DIR "/quality.json", error);
    ASSERT_TRUE(table) << error;
    services().setQualityTable(*table);
    const QualityLevel& low = *table->level(0);
    ASSERT_TRUE(low.resolution);
    ASSERT_EQ(*low.resolution, (QualityResolution{800, 480}));
    ASSERT_FLOAT_EQ(low.renderScale, 0.6f);

    // A viewport of the same shape as the level's resolution, a wider one, and a large
    // screen, where the level's share of the screen is more than its resolution.
    struct Case {
        int width, height;
        int sceneWidth, sceneHeight;
    };
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    for (const Case c :
         {Case{1000, 600, 800, 480}, Case{1280, 720, 800, 450}, Case{1920, 1080, 1152, 648}}) {
        ASSERT_TRUE(target_->resize(c.width, c.height));
        renderer_->setViewport(c.width, c.height);
        RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
        frame.draws.push_back(test::drawOf(*box, {0, 0, 6}, kRed));

        services().setQualityLevel(table->indexOf("High"));
        const RgbaImage full = draw(frame);
        EXPECT_EQ(renderer_->sceneWidth(), c.width);
        services().setQualityLevel(0);
        const RgbaImage low = draw(frame);
        EXPECT_EQ(renderer_->sceneWidth(), c.sceneWidth);
        EXPECT_EQ(renderer_->sceneHeight(), c.sceneHeight);
        ASSERT_EQ(low.width, c.width);
        // The same picture at every edge and in the middle, only softer.
        const int xs[] = {2, c.width / 2, c.width - 3};
        const int ys[] = {2, c.height / 2, c.height - 3};
        for (int x : xs) {
            for (int y : ys) {
                EXPECT_LE(colourDistance(low.at(x, y), full.at(x, y)), 10)
                    << c.width << " x " << c.height << " at " << x << ", " << y;
            }
        }
    }
}

// A red box turned so its edges run at a slant across the pixels: how many pixels
// along the rows that cross its left edge are partly red (neither sky nor box).
int partlyCovered(const RgbaImage& image) {
    int partly = 0;
    for (int y = kHeight / 2 - 12; y <= kHeight / 2 + 12; ++y) {
        for (int x = 20; x < kWidth / 2; ++x) {
            const Rgba8 p = image.at(x, y);
            if (p.r > 80 && p.r < 180 && p.b < 160) ++partly;
        }
    }
    return partly;
}

TEST_F(GlRendererEffectsTest, EdgesAreAntiAliasedByMultisamplingOrByTheFinishingPass) {
    const auto box = buildShape(test::shape("box", {2.5f, 2.5f, 2.5f}));
    std::string error;
    auto table = QualitySettings::parse(R"({"levels": [
        {"name": "Smoothed", "shadows": false, "heavyEffects": false, "resolution": null, "msaa": 0},
        {"name": "Sampled", "shadows": false, "heavyEffects": false, "resolution": null, "msaa": 4}
    ]})",
                                        "test quality", error);
    ASSERT_TRUE(table) << error;
    services().setQualityTable(*table);
    RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    frame.draws.push_back(test::drawOf(*box, {0, 0, 6}, Color{0, 0, 0, 1}));
    frame.draws.back().world = glm::rotate(glm::translate(Mat4(1), Vec3(0, 0, 6)),
                                           glm::radians(25.0f), Vec3(0, 0, 1));
    frame.draws.back().material.emission = Color{0.9f, 0.05f, 0.05f, 1};  // flat red
    for (const char* level : {"Smoothed", "Sampled"}) {
        services().setQualityLevelByName(level);
        const RgbaImage image = draw(frame);
        // Along a slanted edge every row has a pixel the edge cuts through; drawn with
        // hard edges, none of them would be in between.
        EXPECT_GE(partlyCovered(image), 12) << level;
        EXPECT_EQ(renderer_->sceneSamples() > 0, std::string(level) == "Sampled") << level;
    }
}

TEST_F(GlRendererEffectsTest, SlowMotionDrainsTheColoursAndDarkensTheCorners) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    frame.draws.push_back(test::drawOf(*box, {0, 0, 6}, kRed));
    auto saturation = [](Rgba8 p) {
        const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
        return hi - lo;
    };
    struct Case {
        float timeScale;
        bool slow;
    };
    // Slow motion is a time scale under a half; a paused game (0) looks as it is.
    for (const Case c : {Case{1, false}, Case{0.1f, true}, Case{0, false}}) {
        renderer_ = std::make_unique<GlRenderer>();
        renderer_->setViewport(kWidth, kHeight);
        frame.timeScale = c.timeScale;
        const RgbaImage image = draw(frame);
        const Rgba8 middle = image.at(kWidth / 2, kHeight / 2);
        const Rgba8 corner = image.at(1, 1), nearCorner = image.at(kWidth / 4, kHeight / 4);
        EXPECT_EQ(renderer_->slowMotionLook() > 0.99f, c.slow) << c.timeScale;
        if (c.slow) {
            EXPECT_LT(saturation(middle), 120) << "drained";
            EXPECT_LT(corner.b + 10, nearCorner.b) << "darker corners";
        } else {
            EXPECT_GT(saturation(middle), 150) << c.timeScale;
        }
    }
    // Coming out of slow motion eases back over a fraction of a second of real time.
    renderer_ = std::make_unique<GlRenderer>();
    renderer_->setViewport(kWidth, kHeight);
    frame.timeScale = 0.1f;
    frame.realTime = 10;
    draw(frame);
    frame.timeScale = 1;
    frame.realTime = 10.1;
    draw(frame);
    EXPECT_GT(renderer_->slowMotionLook(), 0.2f);
    EXPECT_LT(renderer_->slowMotionLook(), 0.9f);
    frame.realTime = 12;
    draw(frame);
    EXPECT_LT(renderer_->slowMotionLook(), 0.01f);
}

TEST_F(GlRendererEffectsTest, ASceneSkyReplacesTheClearColourWithItsOwnColoursAndClouds) {
    CameraView camera = test::cameraLookingAt({0, 0, 0}, {0, 0.6f, 1});
    RenderFrame frame = test::frameWith(camera);
    frame.sky.enabled = true;
    frame.sky.horizon = Color{0.9f, 0.6f, 0.3f, 1};  // a dusk, nothing like the clear colour
    frame.sky.zenith = Color{0.2f, 0.2f, 0.5f, 1};
    const RgbaImage clear = draw(frame);
    const Rgba8 low = clear.at(kWidth / 2, kHeight - 2), high = clear.at(kWidth / 2, 1);
    EXPECT_GT(low.r, low.b + 60) << "the horizon's orange";
    EXPECT_GT(high.b, high.r) << "the zenith's blue";
    // White clouds: a good part of the sky turns white where the clear sky had none.
    auto white = [](const RgbaImage& image) {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgba8 p = image.at(x, y);
                if (std::min({p.r, p.g, p.b}) > 190) ++count;
            }
        }
        return count;
    };
    frame.sky.clouds = 0.6f;
    frame.sky.cloudColor = Color{1, 1, 1, 1};
    const RgbaImage cloudy = draw(frame);
    EXPECT_EQ(white(clear), 0);
    EXPECT_GT(white(cloudy), kWidth * kHeight / 10);
}

TEST_F(GlRendererEffectsTest, ACarBodyShadesTheGroundUnderItOnLevelsWithShadows) {
    const auto ground = buildShape(test::shape("plane", {40, 0, 40}));
    const auto body = buildShape(test::shape("box", {1.8f, 1, 4}));
    for (const char* level : {"Full", "Plain"}) {
        test::useQuality(level);
        // Looking down at the ground beside and under a body raised off it, lit from
        // straight above the camera's back (so the sun's own shadow falls out of view).
        CameraView camera = test::cameraLookingAt({0, 12, -10}, {0, 0, 0});
        RenderFrame frame = test::frameWith(camera);
        frame.lighting.sunDirection = Vec3(0, -0.3f, 1);
        frame.draws.push_back(test::drawOf(*ground, {0, 0, 0}, Color{0.6f, 0.6f, 0.6f, 1}));
        frame.draws.back().castShadows = false;
        frame.draws.push_back(test::drawOf(*body, {0, 0.8f, 0}, kRed));
        frame.draws.back().contactShadow = true;
        const RgbaImage image = draw(frame);
        // Just in front of the body on the ground, and well away from it.
        auto [nx, ny] = test::pixelOf(camera, {0, 0, -2.3f}, kWidth, kHeight);
        auto [fx, fy] = test::pixelOf(camera, {6, 0, -2.3f}, kWidth, kHeight);
        const int nearBody = image.at(nx, ny).g, away = image.at(fx, fy).g;
        if (std::string(level) == "Full") {
            EXPECT_LT(nearBody + 12, away) << "darker by the body";
        } else {
            EXPECT_LE(std::abs(nearBody - away), 6) << "no contact shadows without shadows";
        }
    }
}

}  // namespace
}  // namespace velmar
