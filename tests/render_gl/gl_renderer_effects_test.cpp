// The scene renderer's effects and quality levels: fog in its three modes (and the sky
// meeting it), sun shadows only where the level has them, particles (alpha and
// additive, round), motion blur only with heavy effects, and a lower render resolution
// that still fills the viewport.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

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

// The visible cases differ in colour alone, so the choice between covering and adding light has to
// follow from it: neutral grey covers, saturated orange adds.
TEST_F(GlRendererEffectsTest, ParticlesAreRoundAndBlendAsTheirColourSuggests) {
    const CameraView camera = test::cameraLookingAt({0, 0, 0}, {0, 0, 1});
    // The same view without particles gives the colour that the blending and the hidden case are
    // measured against.
    const Rgba8 sky = draw(test::frameWith(camera)).at(kWidth / 2, kHeight / 2);
    struct Case {
        const char* name;
        Color colour;
        int layer;
        std::uint32_t mask;
    };
    // A mask of ~0u accepts all 32 layers; ~(1u << 3) accepts all but layer 3, the one that case
    // puts its particle on.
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
        // Made a std::string so that the comparisons below look at the text and not at pointer
        // values.
        const std::string name = c.name;
        if (name == "hidden layer") {
            EXPECT_LE(colourDistance(centre, sky), 2) << name;
            continue;
        }
        if (name == "smoke") {
            EXPECT_LT(centre.b + 60, sky.b) << name << ": covers the sky";
        } else {
            EXPECT_GT(centre.r, sky.r + 100) << name;
            EXPECT_GE(centre.b + 2, sky.b) << name << ": adds light, hides nothing";
        }
        // The quad's corner lies outside the round sprite.
        const auto [cx, cy] = test::pixelOf(camera, {1.45f, 1.45f, 5}, kWidth, kHeight);
        // Size 3 gives a half width of 1.5, so (1.45, 1.45) is inside the quad but about 2.05 from
        // its centre, beyond the round sprite. It must look like the sky 30 rows further up, with
        // the row held at 0 so the read stays in the image. The tolerances allow for the sky's
        // gradient.
        EXPECT_LE(colourDistance(image.at(cx, cy), image.at(cx, cy - 30 < 0 ? 0 : cy - 30)), 12)
            << name;
        EXPECT_LE(colourDistance(image.at(cx, cy), sky), 30) << name;
    }
}

// Two draws are needed per case: the first leaves an image behind, the second moves the box to the
// other side and checks what remains at the old place.
TEST_F(GlRendererEffectsTest, MotionBlurKeepsSomeOfThePreviousFrameWithHeavyEffects) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    struct Case {
        const char* quality;
        bool blurOn;
        bool trail;
    };
    const Case cases[] = {{"Full", true, true}, {"Full", false, false}, {"Plain", true, false}};
    for (const Case& c : cases) {
        test::useQuality(c.quality);
        CameraView camera = test::cameraLookingAt({0, 0, 0}, {0, 0, 1});
        camera.motionBlur = c.blurOn;
        camera.motionBlurAmount = 0.6f;
        RenderFrame frame = test::frameWith(camera);
        frame.draws.push_back(test::drawOf(*box, {-2.5f, 0, 6}, kRed));
        // Depth 5 is the front face of the box, whose centre is at 6, so the probe hits the middle
        // of what is visible.
        const auto [oldX, oldY] = test::pixelOf(camera, {-2.5f, 0, 5}, kWidth, kHeight);
        EXPECT_GT(draw(frame).at(oldX, oldY).r, 200) << c.quality << ": nothing to blend yet";
        frame.draws.back().world = glm::translate(Mat4(1), Vec3(2.5f, 0, 6));
        const RgbaImage image = draw(frame);
        const Rgba8 old = image.at(oldX, oldY);
        const std::string label = std::string(c.quality) + (c.blurOn ? " blur" : " no blur");
        if (c.trail) {
            EXPECT_GT(old.r, test::rgba8(kClear).r + 60) << label << ": the old box shows";
        } else {
            // Without a trail the old place must be back to the sky, with red no more than 4 steps
            // above the clear colour.
            EXPECT_LE(old.r, test::rgba8(kClear).r + 4) << label;
        }
    }
}

TEST_F(GlRendererEffectsTest, ALowRenderResolutionIsScaledUpToFillTheViewport) {
    std::string error;
    auto table = QualitySettings::loadFile(VELMAR_CONTENT_DIR "/quality.json", error);
    ASSERT_TRUE(table) << error;
    services().setQualityTable(*table);
    const QualityLevel& low = *table->level(0);
    // The resolution is optional, so its presence is asserted before the next line dereferences
    // it.
    ASSERT_TRUE(low.resolution);
    ASSERT_EQ(*low.resolution, (QualityResolution{800, 480}));

    // A viewport of the same shape as the level's resolution, and a wider one.
    struct Case {
        int width, height;
        int sceneWidth, sceneHeight;
    };
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    // The scene keeps the viewport's shape inside 800 x 480. 1000 x 600 has the same 5:3 shape and
    // uses all of it; 1280 x 720 is limited by width, giving 800 * 720 / 1280 = 450 rows.
    for (const Case c : {Case{1000, 600, 800, 480}, Case{1280, 720, 800, 450}}) {
        // Target and viewport have to change together: one holds the pixels, the other tells the
        // renderer how many to fill.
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
        // Sampling near the far edges catches an image copied without scaling: in the first case
        // column 997 lies outside an 800 wide picture.
        const int ys[] = {2, c.height / 2, c.height - 3};
        for (int x : xs) {
            for (int y : ys) {
                EXPECT_LE(colourDistance(low.at(x, y), full.at(x, y)), 10)
                    << c.width << " x " << c.height << " at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace velmar
