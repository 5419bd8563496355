// GlRenderer: the OpenGL back end of the RenderSystem. It draws each collected
// RenderFrame into the framebuffer bound when submit() is called (the window's, in the
// game): every camera in order with a sky, lit and shadowed meshes, fog, transparent
// items, particles and motion blur.
//
// Quality comes from services().currentQuality() at every submit:
//   shadows       a sun shadow map fitted around each camera's near view;
//   heavyEffects  motion blur (particles are always drawn: they show game events);
//   resolution    the most pixels the 3D scene is drawn at: the scene gets the window's
//                 shape within that size and is scaled up to fill the whole viewport.
//                 Without one the scene is drawn at the viewport's size.
//
// GL state after submit(), for whatever draws over the scene (the interface): the
// framebuffer bound at the call is bound again, the viewport covers setViewport()'s
// size, depth test and face culling are off, depth writes on, and blending is on with
// straight (not premultiplied) alpha: SRC_ALPHA, ONE_MINUS_SRC_ALPHA for colour and
// ONE, ONE_MINUS_SRC_ALPHA for alpha. No program, vertex array or texture is bound.
//
// Needs a current OpenGL 3.3 context for its whole life; create it after the context
// and destroy it before.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/app/quality_settings.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/gl/gl_program.h"
#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_shadow_map.h"
#include "platform/render/render_backend.h"

namespace velmar {

class GlRenderer : public RenderBackend {
public:
    // Builds the shaders; throws std::runtime_error with the driver's log if one fails.
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void setViewport(int width, int height);  // the drawable size of the target, pixels
    void submit(const RenderFrame& frame) override;

    int viewportWidth() const { return viewWidth_; }
    int viewportHeight() const { return viewHeight_; }
    int sceneWidth() const { return sceneWidth_; }  // the 3D scene's size last frame
    int sceneHeight() const { return sceneHeight_; }
    const GlMeshCache& meshCache() const { return meshes_; }

private:
    struct LitUniforms {
        GLint model, normalMatrix, viewProj, lightViewProj, normalOffset;
        GLint color, emission, metallic, roughness, cameraPos, toSun, sunColor, ambient;
        GLint shadows, shadowMap, shadowTexel, fogMode, fogColor, fog;
    };
    // A draw item resolved once per frame: its GPU mesh and world bounding sphere.
    struct Resolved {
        const DrawItem* item;
        const GlMesh* mesh;
        Vec3 centre;
        float radius;
    };
    struct Visible {
        const Resolved* draw;
        float depth;  // along the view, for sorting transparent items
    };
    struct CameraPass {
        const CameraView* camera;
        Mat4 view;  // GL convention: looking down -Z
        Mat4 projection;
        Mat4 viewProj;
        Mat4 lightViewProj{1};
        float shadowTexel = 0;  // world size of a shadow texel; 0 without shadows
    };

    void prepareTargets(const QualityLevel& quality);
    void resolveDraws(const RenderFrame& frame);
    void drawCamera(const RenderFrame& frame, const CameraView& camera,
                    const QualityLevel& quality);
    void drawShadows(const RenderFrame& frame, CameraPass& pass);
    void drawSky(const RenderFrame& frame, const CameraPass& pass);
    void setFrameUniforms(const RenderFrame& frame, const CameraPass& pass);
    void drawItems(const std::vector<Visible>& items, bool transparent);
    void drawParticles(const RenderFrame& frame, const CameraPass& pass);
    void applyMotionBlur(const CameraView& camera);
    void finish();

    std::unique_ptr<GlProgram> lit_, shadow_, sky_, particle_, copy_;
    LitUniforms u_{};
    GlMeshCache meshes_;
    std::unique_ptr<GlShadowMap> shadowMap_;
    bool shadowMapFailed_ = false;  // the driver refused one: draw without shadows
    std::unique_ptr<GlFramebuffer> scene_;
    std::unique_ptr<GlFramebuffer> history_;  // the previous frame, for motion blur
    GLuint emptyVertexArray_ = 0;             // full-screen passes make their own vertices
    GLuint particleVertexArray_ = 0;
    GLuint particleCorners_ = 0;
    GLuint particleInstances_ = 0;
    GLsizeiptr particleCapacity_ = 0;  // bytes in particleInstances_

    int viewWidth_ = 0, viewHeight_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    GLuint output_ = 0;  // the framebuffer bound when submit() began
    std::uint64_t submits_ = 0;

    // Motion blur's history: whose image it holds and from which submit.
    bool historyValid_ = false;
    ObjectId historyCamera_;
    std::uint64_t historySubmit_ = 0;

    std::vector<Resolved> resolved_;  // reused every frame
    std::vector<Visible> opaque_;
    std::vector<Visible> transparent_;
    std::vector<float> particleData_;
};

}  // namespace velmar
