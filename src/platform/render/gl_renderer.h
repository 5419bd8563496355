// GlRenderer: the OpenGL back end of the RenderSystem. It draws each collected
// RenderFrame into the framebuffer bound when submit() is called (the window's, in the
// game): every camera in order with lit, patterned and shadowed meshes, the sky with
// its sun and clouds, fog, transparent items and particle streaks; then the whole
// picture is finished onto the output (anti-aliasing, motion blur, the slow-motion look).
//
// Quality comes from services().currentQuality() at every submit:
//   shadows       a sun shadow map fitted around each camera's near view, and the soft
//                 contact shadows under car bodies (on a scene drawn without
//                 multisampling: they read the scene's depth);
//   heavyEffects  motion blur and the bumps of surface patterns (particles are always
//                 drawn: they show game events);
//   resolution    the most pixels the 3D scene is drawn at, unless renderScale asks
//   renderScale   for more: the scene gets the window's shape within that size, or that
//                 share of the window if larger, and is scaled up (and sharpened when
//                 it is much smaller) to fill the whole viewport. Without a resolution
//                 the scene is drawn at the viewport's size;
//   msaa          samples per pixel; with fewer than 2 the edges are smoothed by FXAA in
//                 the finishing pass instead.
// The picture is drawn in slow-motion colours (drained, darker corners) while the time
// scale is below one half and above zero (a paused game looks as it is).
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
#include <unordered_map>
#include <vector>

#include "platform/app/quality_settings.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/gl/gl_program.h"
#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_shadow_map.h"
#include "platform/render/render_backend.h"
#include "platform/render/surface_pattern.h"

namespace velmar {

class GlRenderer : public RenderBackend {
public:
    static constexpr int kMaxOccluders = 4;  // car bodies with contact shadows at once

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
    int sceneSamples() const;                       // multisampling last frame (0: none)
    float slowMotionLook() const { return slowMotion_; }  // 0..1, last frame
    const GlMeshCache& meshCache() const { return meshes_; }

private:
    struct LitUniforms {
        GLint model, normalMatrix, viewProj, lightViewProj, normalOffset;
        GLint color, emission, metallic, roughness, patternColor, patternScale, bump;
        GLint cameraPos, toSun, sunColor, ambient, shadowMap, shadowTexel;
        GLint fogMode, fogColor, fog, hazeColor, haze, exposure, pixelAngle, grow;
    };
    // One variant of the lit program (a pattern, with or without bumps and shadows),
    // built the first time a draw needs it.
    struct LitProgram {
        std::unique_ptr<GlProgram> program;
        LitUniforms u{};
        std::uint64_t frameSet = 0;  // the pass whose frame uniforms it holds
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
        float pixelAngle = 0;   // radians of view one pixel covers
        std::uint64_t number = 0;  // counts every camera pass
    };
    struct Occluders {
        int count = 0;
        Vec3 centre[kMaxOccluders];
        Vec3 half[kMaxOccluders];
        glm::mat3 axes[kMaxOccluders];
    };

    void prepareTargets(const QualityLevel& quality);
    void resolveDraws(const RenderFrame& frame, const QualityLevel& quality);
    void drawCamera(const RenderFrame& frame, const CameraView& camera,
                    const QualityLevel& quality);
    void drawShadows(const RenderFrame& frame, CameraPass& pass);
    void drawSky(const RenderFrame& frame, const CameraPass& pass, bool heavyEffects);
    LitProgram& litProgram(SurfacePattern pattern, bool bumps, bool shadows);
    GlProgram& skyProgram(bool clouds, bool fine);
    GlProgram& finishProgram(bool smooth, bool sharpen);
    void setFrameUniforms(LitProgram& lit, const RenderFrame& frame, const CameraPass& pass);
    void drawItems(const RenderFrame& frame, const CameraPass& pass,
                   const std::vector<Visible>& items, bool transparent, bool bumps);
    void drawParticles(const RenderFrame& frame, const CameraPass& pass);
    void drawVelocity(const CameraPass& pass);
    void drawContactShadows(const CameraPass& pass);
    const GlFramebuffer& blurred(const GlFramebuffer& image, float amount);
    void finishOnto(const GlFramebuffer& image, const QualityLevel& quality);
    void finishPass(const GlFramebuffer& image, bool smooth, bool sharpen, float amount);
    void updateSlowMotion(const RenderFrame& frame);
    void finish();

    std::unique_ptr<GlProgram> shadow_, particle_, velocity_, blur_, contact_;
    std::vector<LitProgram> lit_;                       // by pattern x bumps x shadows
    std::unique_ptr<GlProgram> sky_[4], finishing_[4];  // by their variants
    std::uint64_t passes_ = 0;                          // camera passes drawn so far
    GlMeshCache meshes_;
    std::unique_ptr<GlShadowMap> shadowMap_;
    bool shadowMapFailed_ = false;  // the driver refused one: draw without shadows
    std::unique_ptr<GlFramebuffer> scene_;     // the picture, sampled by the finishing pass
    std::unique_ptr<GlFramebuffer> sampled_;   // multisampled drawing target, resolved into scene_
    std::unique_ptr<GlFramebuffer> velocityTarget_;  // motion, for motion blur
    std::unique_ptr<GlFramebuffer> blurTarget_;
    std::unique_ptr<GlFramebuffer> finishTarget_;  // the smoothed scene, before its stretch
    GLuint emptyVertexArray_ = 0;  // full-screen passes make their own vertices
    GLuint boxVertexArray_ = 0;  // a cube of half size 1, for the contact shadows
    GLuint boxVertices_ = 0;
    GLuint boxIndices_ = 0;
    GLuint particleVertexArray_ = 0;
    GLuint particleCorners_ = 0;
    GLuint particleInstances_ = 0;
    GLsizeiptr particleCapacity_ = 0;  // bytes in particleInstances_

    int viewWidth_ = 0, viewHeight_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    GLuint output_ = 0;  // the framebuffer bound when submit() began
    std::uint64_t submits_ = 0;

    // Motion blur: where every object and camera was drawn at the previous submit.
    struct Previous {
        Mat4 matrix{1};
        std::uint64_t submit = 0;
    };
    std::unordered_map<ObjectId, Previous, ObjectIdHash> previousWorld_, nextWorld_;
    std::unordered_map<ObjectId, Previous, ObjectIdHash> previousViewProj_;
    const CameraView* blurCamera_ = nullptr;  // this frame's, once its motion is drawn
    Occluders occluders_;

    float slowMotion_ = 0;
    double lastRealTime_ = -1;

    std::vector<Resolved> resolved_;  // reused every frame
    std::vector<Visible> opaque_;
    std::vector<Visible> transparent_;
    std::vector<float> particleData_;
};

}  // namespace velmar
