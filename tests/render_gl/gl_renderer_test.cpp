// The scene renderer's drawing on an offscreen target: where things land on screen
// (the camera conventions), layers a camera leaves out, mesh uploads and re-uploads,
// meshes with missing normals or bad indices, transparency order, and the GL state
// left for the interface.
#include "platform/render/gl_renderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render_gl/render_gl_test_util.h"

namespace velmar {
namespace {

using test::colourDistance;
using test::kClear;
using test::kHeight;
using test::kWidth;
using test::RendererTest;

// Draws simple boxes with a camera at the origin looking along +Z and reads pixels back to check
// placement, layers, mesh uploads, blending and the GL state left behind. The fixture's draw
// submits a frame and returns the image, whose row 0 is the top. Colours are classed loosely as
// red or sky because lighting shifts them. Some tests draw several frames with one renderer on
// purpose, since its mesh cache carries over from frame to frame.
const Color kRed{0.9f, 0.1f, 0.1f, 1};
const Color kGreen{0.1f, 0.9f, 0.1f, 1};

// Wide limits, so that a lit face counts as red whatever its exact shade.
bool isRed(Rgba8 p) {
    return p.r > 150 && p.g < 60 && p.b < 60;
}
// Judged by blue leading red and green rather than by one colour, because the sky changes with
// height.
bool isSky(Rgba8 p) {
    return p.b > p.r + 40 && p.b > p.g;
}

using GlRendererTest = RendererTest;

TEST_F(GlRendererTest, ABoxInFrontOfTheCameraShowsOverTheSky) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    struct Case {
        const char* name;
        Mat4 world;
        bool centreRed;  // otherwise the centre shows sky
    };
    const Mat4 ahead = glm::translate(Mat4(1), Vec3(0, 0, 6));
    const Case cases[] = {
        {"ahead", ahead, true},
        {"mirrored", glm::scale(ahead, Vec3(-1, 1, 1)), true},
        {"turned", glm::rotate(ahead, glm::radians(45.0f), Vec3(0, 1, 0)), true},
        {"behind", glm::translate(Mat4(1), Vec3(0, 0, -6)), false},
        {"right", glm::translate(Mat4(1), Vec3(3, 0, 6)), false},
    };
    for (const Case& c : cases) {
        RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
        frame.draws.push_back(test::drawOf(*box, {0, 0, 0}, kRed));
        // Replaces the matrix built from the position above, since mirroring and turning cannot be
        // given as a position.
        frame.draws.back().world = c.world;
        const RgbaImage image = draw(frame);
        const Rgba8 centre = image.at(kWidth / 2, kHeight / 2);
        EXPECT_EQ(isRed(centre), c.centreRed) << c.name;
        if (!c.centreRed) {
            EXPECT_TRUE(isSky(centre)) << c.name;
        }
        // At the horizon the sky is the camera's clear colour; higher up it deepens.
        EXPECT_LE(colourDistance(image.at(0, kHeight / 2 - 1), test::rgba8(kClear)), 8) << c.name;
        EXPECT_LT(image.at(0, 0).g, test::rgba8(kClear).g - 20) << c.name;
    }
    // +X is to the right on screen.
    RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    // A view flipped left to right would pass the centred cases above, so an off-centre box is
    // needed to tell the sides apart.
    frame.draws.push_back(test::drawOf(*box, {3, 0, 6}, kRed));
    const RgbaImage image = draw(frame);
    EXPECT_TRUE(isRed(image.at(kWidth * 3 / 4, kHeight / 2)));
    EXPECT_TRUE(isSky(image.at(kWidth / 4, kHeight / 2)));
}

TEST_F(GlRendererTest, TheCullingMaskLeavesOutLayersAndDepthOnlyCamerasKeepTheImage) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    CameraView camera = test::cameraLookingAt({0, 0, 0}, {0, 0, 1});
    // Every bit but bit 5 is set, so layer 0 is drawn and layer 5 is left out.
    camera.cullingMask = ~(1u << 5);
    RenderFrame frame = test::frameWith(camera);
    frame.draws.push_back(test::drawOf(*box, {-2.5f, 0, 8}, kRed, 0));
    frame.draws.push_back(test::drawOf(*box, {2.5f, 0, 8}, kGreen, 5));
    RgbaImage image = draw(frame);
    const Rgba8 left = image.at(kWidth / 4 + 8, kHeight / 2);
    const Rgba8 right = image.at(kWidth * 3 / 4 - 8, kHeight / 2);
    EXPECT_TRUE(isRed(left));
    EXPECT_TRUE(isSky(right)) << "layer 5 is not in the mask";

    // A second camera that draws only layer 5 over the first, clearing depth only.
    CameraView overlay = camera;
    overlay.cullingMask = 1u << 5;
    overlay.clearsColor = false;
    // Listed second so that it draws onto the first camera's picture. With clearsColor false the
    // red box and the sky remain, and the green one is added.
    frame.cameras.push_back(overlay);
    image = draw(frame);
    EXPECT_TRUE(isRed(image.at(kWidth / 4 + 8, kHeight / 2))) << "kept from the first camera";
    const Rgba8 green = image.at(kWidth * 3 / 4 - 8, kHeight / 2);
    EXPECT_TRUE(green.g > 150 && green.r < 60) << "drawn by the overlay";
}

// The mesh is edited in place, so its address stays the same and the version number is what tells
// the cache to upload again.
TEST_F(GlRendererTest, AChangedMeshVersionIsUploadedAgainAndDrawsTheNewShape) {
    Mesh body = *buildShape(test::shape("box", {2, 2, 2}));
    RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    frame.draws.push_back(test::drawOf(body, {0, 0, 6}, kRed));
    EXPECT_TRUE(isRed(draw(frame).at(kWidth / 2, kHeight / 2)));
    // Taken after the first draw, so that upload is already counted and the later checks measure
    // only what is added.
    const auto uploads = renderer_->meshCache().uploads();
    draw(frame);
    EXPECT_EQ(renderer_->meshCache().uploads(), uploads) << "an unchanged mesh stays uploaded";

    // Dent: the top comes down to just above the bottom, clearing the centre of view.
    for (Vec3& v : body.vertices) {
        // The box runs from y -1 to 1. Moving the top to -0.8 leaves a slab 0.2 thick, below the
        // line of sight through the centre.
        if (v.y > 0) v.y = -0.8f;
    }
    frame.draws.back().meshVersion = 2;
    const RgbaImage dented = draw(frame);
    EXPECT_EQ(renderer_->meshCache().uploads(), uploads + 1);
    EXPECT_TRUE(isSky(dented.at(kWidth / 2, kHeight / 2)));
    // Rows count downward, so 14 below the centre looks at the slab.
    EXPECT_TRUE(isRed(dented.at(kWidth / 2, kHeight / 2 + 14))) << "the squashed body is drawn";
    EXPECT_EQ(renderer_->meshCache().size(), 1u) << "the new version took the old one's place";

    // Meshes no longer drawn are freed after a while.
    frame.draws.clear();
    // The bounds are inclusive, which makes kKeepFrames + 2 submits without the mesh, enough to
    // pass the keep limit. No image is needed, so the frame is submitted directly.
    for (std::uint64_t i = 0; i <= GlMeshCache::kKeepFrames + 1; ++i) renderer_->submit(frame);
    EXPECT_EQ(renderer_->meshCache().size(), 0u);
}

TEST_F(GlRendererTest, MeshesWithoutNormalsOrWithBadIndicesDrawWhatIsValid) {
    const Mesh box = *buildShape(test::shape("box", {2, 2, 2}));
    Mesh noNormals = box;
    noNormals.normals.clear();  // drawn flat, from the faces
    Mesh badIndices = box;
    // One extra triangle whose last index is far past the vertex list follows the valid ones. It
    // must be dropped without taking the rest of the box with it.
    badIndices.indices.insert(badIndices.indices.end(), {0, 1, 100000});
    Mesh noTriangles = box;
    noTriangles.indices.clear();
    struct Case {
        const char* name;
        const Mesh* mesh;
        bool drawn;
    };
    const Case cases[] = {{"no normals", &noNormals, true},
                          {"bad indices", &badIndices, true},
                          {"no triangles", &noTriangles, false}};
    RenderFrame reference = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    reference.draws.push_back(test::drawOf(box, {0, 0, 6}, kRed));
    const Rgba8 expected = draw(reference).at(kWidth / 2, kHeight / 2);
    for (const Case& c : cases) {
        RenderFrame frame = reference;
        // The item holds a plain pointer, so the meshes above have to stay alive until the draw is
        // done.
        frame.draws.back().mesh = c.mesh;
        const Rgba8 centre = draw(frame).at(kWidth / 2, kHeight / 2);
        if (c.drawn) {
            // A box has flat faces, so normals worked out from the triangles equal the ones it was
            // built with, and the lighting should match to within rounding.
            EXPECT_LE(colourDistance(centre, expected), 3) << c.name << ": lit as the box is";
        } else {
            EXPECT_TRUE(isSky(centre)) << c.name;
        }
    }
}

// Half-transparent layers give a different result in a different order, so the pixel's colour
// shows the order in which they were blended.
TEST_F(GlRendererTest, TransparentItemsBlendBackToFrontWhateverTheirOrder) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    const auto wall = buildShape(test::shape("box", {20, 20, 1}));
    RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    // Listed nearest first, opaque last: the renderer has to reorder them.
    frame.draws.push_back(test::drawOf(*box, {0, 0, 4}, Color{0, 1, 0, 0.5f}));
    frame.draws.back().material.transparent = true;
    frame.draws.push_back(test::drawOf(*box, {0, 0, 7}, Color{0, 0, 1, 0.5f}));
    frame.draws.back().material.transparent = true;
    frame.draws.push_back(test::drawOf(*wall, {0, 0, 12}, Color{1, 0, 0, 1}));
    const Rgba8 p = draw(frame).at(kWidth / 2, kHeight / 2);
    // Back to front: 1/2 green (nearest) + 1/4 blue + 1/4 red wall, lit alike.
    EXPECT_GT(p.r, 25);
    // Blue over green would swap their shares, giving 1/2 blue and 1/4 green, and fail the next
    // check. Red and blue both end at 1/4, which is why they are compared as near equals.
    EXPECT_GT(p.b, 25);
    EXPECT_GT(p.g, p.b + 30) << "the nearest glass is on top";
    EXPECT_NEAR(p.r, p.b, 12);
}

TEST_F(GlRendererTest, LeavesTheDocumentedStateForTheInterface) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    RenderFrame frame = test::frameWith(test::cameraLookingAt({0, 0, 0}, {0, 0, 1}));
    frame.draws.push_back(test::drawOf(*box, {0, 0, 6}, kRed));
    // A transparent item and a particle are included because blending and depth settings change
    // for them, which makes leftover state most likely to show.
    frame.draws.back().material.transparent = true;
    frame.particles.push_back({{}, 0, {{Vec3(0, 0, 5), 1, Color{1, 1, 1, 1}}}});
    draw(frame);

    // Starting at -1 keeps a query that wrote nothing from passing as the expected 0.
    GLint framebuffer = -1, viewport[4] = {}, program = -1, vertexArray = -1;
    GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
    // The caller's target must be bound again, not a framebuffer the renderer used for its own
    // passes.
    EXPECT_EQ(framebuffer, static_cast<GLint>(target_->id()));
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vertexArray, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(srcRgb, GL_SRC_ALPHA);
    EXPECT_EQ(dstRgb, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha has its own source factor so that coverage adds up properly: 0.5 over an opaque target
    // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75 and leave the
    // target partly see-through.
    EXPECT_EQ(srcAlpha, GL_ONE);
    EXPECT_EQ(dstAlpha, GL_ONE_MINUS_SRC_ALPHA);
    // GL keeps an error flag until it is read, so this also reports errors raised earlier, during
    // the draw itself.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Drawing is done per camera, so with none the box does not appear, and the target must still come
// out as opaque black.
TEST_F(GlRendererTest, AFrameWithoutCamerasIsBlack) {
    const auto box = buildShape(test::shape("box", {2, 2, 2}));
    RenderFrame frame;
    frame.draws.push_back(test::drawOf(*box, {0, 0, 6}, kRed));
    const RgbaImage image = draw(frame);
    EXPECT_EQ(image.at(kWidth / 2, kHeight / 2), (Rgba8{0, 0, 0, 255}));
}

}  // namespace
}  // namespace velmar
