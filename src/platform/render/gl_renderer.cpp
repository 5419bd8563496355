// GlRenderer: one submit = resolve the frame's meshes, then per camera a shadow pass,
// opaque items, the sky behind them, transparent items back to front and particles, all
// into the scene target (multisampled where the level asks); then the motion of the
// blurred camera's view, its motion blur, and the finishing pass onto the output.
#include "platform/render/gl_renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/render/gl_scene_shaders.h"

namespace velmar {

namespace {

constexpr int kParticleFloats = 11;  // centre xyz, size, rgba, trail xyz
constexpr float kVelocityRange = 0.08f;  // the longest motion kept: 8% of the screen a frame
constexpr float kOccluderReach = 90;     // contact shadows of bodies nearer the camera than this
constexpr float kHuge = 400;             // metres: a draw this big (the ground) is drawn last

std::unique_ptr<GlProgram> buildProgram(const char* name, const char* vertex,
                                        const char* fragment) {
    std::string error;
    auto program = GlProgram::build(vertex, fragment, error);
    // A failed build throws with the shader's name and the build error, so a constructed renderer
    // has all its programs and the draw code need not test for null.
    if (!program) throw std::runtime_error(std::string("scene shader ") + name + ": " + error);
    return program;
}

// Camera space looks along +Z; OpenGL's looks along -Z.
const Mat4 kFlipZ = glm::scale(Mat4(1), Vec3(1, 1, -1));

using Planes = std::array<Vec4, 6>;

// The six clip planes of a view-projection, inward-facing and normalised.
Planes frustumPlanes(const Mat4& m) {
    // glm stores columns, so after the transpose t[i] is row i of the matrix. A point is inside
    // when -w <= x <= w, and likewise for y and z, which makes each plane the last row plus or
    // minus another row.
    const Mat4 t = glm::transpose(m);
    Planes planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Dividing by the normal's length turns the plane equation into a true distance, which
    // sphereVisible() compares with a radius.
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
    return planes;
}

bool sphereVisible(const Planes& planes, Vec3 centre, float radius) {
    for (const Vec4& p : planes) {
        // The sphere is rejected once it lies wholly behind one plane: with radius 2, a distance
        // of -3 is out and -1 still straddles. Near a frustum corner a sphere that is just outside
        // may pass, which costs a draw but loses nothing visible.
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

float luminance(Vec3 c) {
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}
Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}
// A colour as seen on screen, in linear light (what the shaders add up); the screen's
// gamma is taken as 2, as the shaders' way back is a square root.
Vec3 linear(Vec3 c) {
    const Vec3 v = glm::max(c, Vec3(0));
    return v * v;
}
Vec3 linear(Color c) {
    return linear(rgb(c));
}

Vec3 toSun(const LightingParams& lighting) {
    const float length = glm::length(lighting.sunDirection);
    // The stored direction is the way the light travels, so it is negated. A direction of almost
    // no length falls back to a sun straight overhead instead of dividing by zero.
    return length > 1e-6f ? -lighting.sunDirection / length : Vec3(0, 1, 0);
}

bool inMask(std::uint32_t mask, int layer) {
    // The range is tested before the shift, as shifting a 32-bit value by a negative amount or by
    // 32 and more is undefined. A mask of 5 shows layers 0 and 2.
    return layer >= 0 && layer < 32 && (mask >> layer) & 1u;
}

int fogModeIndex(const FogParams& fog) {
    if (!fog.enabled) return 0;
    switch (fog.mode) {
        case FogMode::Linear:
            return 1;
        case FogMode::Exponential:
            return 2;
        case FogMode::ExponentialSquared:
            return 3;
    }
    // Reached only by a value outside the enumerators, which is treated as no fog.
    return 0;
}

void setFogUniforms(GlProgram& program, const FogParams& fog) {
    glUniform1i(program.uniform("uFogMode"), fogModeIndex(fog));
    glUniform3f(program.uniform("uFogColor"), fog.color.r, fog.color.g, fog.color.b);
    glUniform3f(program.uniform("uFog"), fog.density, fog.start, fog.end);
}

// The scene's size for a viewport under a quality level: the viewport's shape, no
// larger than the level's resolution unless its render scale asks for more of the
// screen, and never larger than the viewport.
std::pair<int, int> sceneSizeFor(int width, int height, const QualityLevel& quality) {
    if (!quality.resolution) return {width, height};
    const float fit = std::min({1.0f, quality.resolution->width / static_cast<float>(width),
                                quality.resolution->height / static_cast<float>(height)});
    const float scale = std::min(1.0f, std::max(fit, quality.renderScale));
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// The sky's colours, as seen on screen: the scene's own sky, or the camera's clear
// colour as the horizon with a deeper shade of it overhead. Fog takes the horizon.
struct SkyColours {
    Vec3 horizon, zenith;
};
SkyColours skyColours(const RenderFrame& frame, const CameraView& camera) {
    SkyColours c;
    if (frame.sky.enabled) {
        c.horizon = rgb(frame.sky.horizon);
        c.zenith = rgb(frame.sky.zenith);
    } else {
        c.horizon = rgb(camera.clearColor);
        c.zenith = glm::pow(glm::max(c.horizon, Vec3(0)), Vec3(1.6f)) * 0.9f;
    }
    if (frame.fog.enabled) {
        c.horizon = rgb(frame.fog.color);
        c.zenith = glm::mix(c.zenith, c.horizon, 0.3f);
    }
    return c;
}

float exposureOf(const RenderFrame& frame) {
    return frame.sky.enabled ? frame.sky.exposure : 1.0f;
}

}  // namespace

GlRenderer::GlRenderer() {
    shadow_ = buildProgram("shadow", glsl::kShadowVertex, glsl::kShadowFragment);
    particle_ = buildProgram("particle", glsl::kParticleVertex, glsl::kParticleFragment);
    velocity_ = buildProgram("velocity", glsl::kVelocityVertex, glsl::kVelocityFragment);
    blur_ = buildProgram("blur", glsl::kScreenVertex, glsl::kBlurFragment);
    contact_ = buildProgram("contact", glsl::kContactVertex, glsl::kContactFragment);
    lit_.resize(kSurfacePatternNames.size() * 4);
    // The plain surface is drawn by every scene: built now, so a broken driver shows at
    // once; the other variants come when a draw first needs them.
    litProgram(SurfacePattern::None, false, false);

    glGenVertexArrays(1, &emptyVertexArray_);

    // The cube the contact shadows are drawn through.
    const float cube[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                          -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
    const GLuint faces[] = {0, 1, 2, 0, 2, 3, 5, 4, 7, 5, 7, 6, 4, 0, 3, 4, 3, 7,
                            1, 5, 6, 1, 6, 2, 3, 2, 6, 3, 6, 7, 4, 5, 1, 4, 1, 0};
    glGenVertexArrays(1, &boxVertexArray_);
    glBindVertexArray(boxVertexArray_);
    glGenBuffers(1, &boxVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, boxVertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(cube), cube, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &boxIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, boxIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(faces), faces, GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // Particles: a shared unit quad (as a strip) and one instance record per particle.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleVertexArray_);
    glBindVertexArray(particleVertexArray_);
    glGenBuffers(1, &particleCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    const GLsizei stride = kParticleFloats * sizeof(float);
    const GLint sizes[] = {4, 4, 3};
    std::size_t offset = 0;
    for (GLuint attribute = 1; attribute <= 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, sizes[attribute - 1], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        glVertexAttribDivisor(attribute, 1);
        offset += static_cast<std::size_t>(sizes[attribute - 1]);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    setViewport(viewport[2], viewport[3]);
}

GlRenderer::~GlRenderer() {
    glDeleteBuffers(1, &boxIndices_);
    glDeleteBuffers(1, &boxVertices_);
    glDeleteVertexArrays(1, &boxVertexArray_);
    glDeleteBuffers(1, &particleInstances_);
    glDeleteBuffers(1, &particleCorners_);
    glDeleteVertexArrays(1, &particleVertexArray_);
    glDeleteVertexArrays(1, &emptyVertexArray_);
}

GlRenderer::LitProgram& GlRenderer::litProgram(SurfacePattern pattern, bool bumps, bool shadows) {
    const std::size_t index =
        static_cast<std::size_t>(pattern) * 4 + (bumps ? 2 : 0) + (shadows ? 1 : 0);
    LitProgram& lit = lit_.at(index);
    if (lit.program) return lit;
    const int number = static_cast<int>(pattern);
    const std::string vertex = glsl::litVertex(number, bumps, shadows);
    const std::string fragment = glsl::litFragment(number, bumps, shadows);
    lit.program = buildProgram("lit", vertex.c_str(), fragment.c_str());
    GlProgram& p = *lit.program;
    lit.u = LitUniforms{p.uniform("uModel"),          p.uniform("uNormalMatrix"),
                        p.uniform("uViewProj"),       p.uniform("uLightViewProj"),
                        p.uniform("uNormalOffset"),   p.uniform("uColor"),
                        p.uniform("uEmission"),       p.uniform("uMetallic"),
                        p.uniform("uRoughness"),      p.uniform("uPatternColor"),
                        p.uniform("uPatternScale"),   p.uniform("uBump"),
                        p.uniform("uCameraPos"),      p.uniform("uToSun"),
                        p.uniform("uSunColor"),       p.uniform("uAmbient"),
                        p.uniform("uShadowMap"),      p.uniform("uShadowTexel"),
                        p.uniform("uFogMode"),        p.uniform("uFogColor"),
                        p.uniform("uFog"),            p.uniform("uHazeColor"),
                        p.uniform("uHaze"),           p.uniform("uExposure"),
                        p.uniform("uPixelAngle"),     p.uniform("uGrow")};
    return lit;
}

GlProgram& GlRenderer::skyProgram(bool clouds, bool fine) {
    std::unique_ptr<GlProgram>& sky = sky_[(clouds ? 2 : 0) + (fine ? 1 : 0)];
    if (!sky) sky = buildProgram("sky", glsl::kSkyVertex, glsl::skyFragment(clouds, fine).c_str());
    return *sky;
}

GlProgram& GlRenderer::finishProgram(bool smooth, bool sharpen) {
    std::unique_ptr<GlProgram>& program = finishing_[(smooth ? 2 : 0) + (sharpen ? 1 : 0)];
    if (!program) {
        program = buildProgram("finish", glsl::kScreenVertex,
                               glsl::finishFragment(smooth, sharpen).c_str());
    }
    return *program;
}

void GlRenderer::setViewport(int width, int height) {
    // A minimised window can report 0 x 0. Keeping at least 1 protects the divisions in
    // sceneSizeFor() and the aspect ratio.
    viewWidth_ = std::max(1, width);
    viewHeight_ = std::max(1, height);
}

int GlRenderer::sceneSamples() const {
    return sampled_ ? sampled_->samples() : 0;
}

void GlRenderer::submit(const RenderFrame& frame) {
    ++submits_;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    output_ = static_cast<GLuint>(bound);

    const QualityLevel& quality = services().currentQuality();
    prepareTargets(quality);
    resolveDraws(frame, quality);
    updateSlowMotion(frame);
    blurCamera_ = nullptr;

    GlFramebuffer& target = sampled_ ? *sampled_ : *scene_;
    target.bind();
    if (frame.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const CameraView& camera : frame.cameras) drawCamera(frame, camera, quality);
    if (sampled_) sampled_->resolveInto(*scene_);

    const GlFramebuffer* image = scene_.get();
    if (blurCamera_) image = &blurred(*scene_, blurCamera_->motionBlurAmount);
    finishOnto(*image, quality);

    previousWorld_.swap(nextWorld_);
    nextWorld_.clear();
    meshes_.evictUnused(submits_);
    finish();
}

void GlRenderer::prepareTargets(const QualityLevel& quality) {
    const auto [width, height] = sceneSizeFor(viewWidth_, viewHeight_, quality);
    if (!scene_) {
        std::string error;
        scene_ = GlFramebuffer::create(width, height, error);
        if (!scene_) throw std::runtime_error("scene target: " + error);
    } else if (!scene_->resize(width, height)) {
        log::warn("the scene target cannot be resized to " + std::to_string(width) + " x " +
                  std::to_string(height) + "; keeping " + std::to_string(scene_->width()) + " x " +
                  std::to_string(scene_->height()));
    }
    sceneWidth_ = scene_->width();
    sceneHeight_ = scene_->height();

    // Multisampling where the level asks for it; a driver that refuses it gets FXAA.
    const int samples = quality.msaa > 1 ? quality.msaa : 0;
    if (!samples) {
        sampled_.reset();
    } else if (!sampled_ || sampled_->format().samples != samples) {
        std::string error;
        sampled_ = GlFramebuffer::create(sceneWidth_, sceneHeight_, error, {samples});
        if (sampled_ && sampled_->samples() == 0) sampled_.reset();
        if (!sampled_ && !error.empty()) log::warn("no multisampling: " + error);
    } else if (!sampled_->resize(sceneWidth_, sceneHeight_)) {
        sampled_.reset();
    }

    if (quality.shadows && !shadowMap_ && !shadowMapFailed_) {
        std::string error;
        shadowMap_ = GlShadowMap::create(GlShadowMap::kDefaultSize, error);
        if (!shadowMap_) {
            shadowMapFailed_ = true;
            log::warn("shadows are off: " + error);
        }
    } else if (!quality.shadows && shadowMap_) {
        shadowMap_.reset();  // a level without shadows frees the map's memory
    }
}

void GlRenderer::resolveDraws(const RenderFrame& frame, const QualityLevel& quality) {
    resolved_.clear();
    occluders_.count = 0;
    for (const DrawItem& item : frame.draws) {
        if (!item.mesh) continue;
        const GlMesh* mesh = meshes_.get(*item.mesh, item.meshVersion, submits_);
        if (!mesh) continue;
        const float scale =
            std::max({glm::length(Vec3(item.world[0])), glm::length(Vec3(item.world[1])),
                      glm::length(Vec3(item.world[2]))});
        const Vec3 centre = Vec3(item.world * Vec4(mesh->centre, 1));
        resolved_.push_back({&item, mesh, centre, mesh->radius * scale});

        // A contact shadow for each car body near enough to any camera to show.
        if (!item.contactShadow || !quality.shadows || occluders_.count >= kMaxOccluders) continue;
        bool near = false;
        for (const CameraView& camera : frame.cameras) {
            near = near || glm::distance(camera.position, centre) < kOccluderReach;
        }
        if (!near) continue;
        const int i = occluders_.count++;
        glm::mat3 axes;
        Vec3 half = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
        for (int a = 0; a < 3; ++a) {
            const float length = glm::length(Vec3(item.world[a]));
            axes[a] = length > 1e-6f ? Vec3(item.world[a]) / length : Vec3(0);
            half[a] *= length;
        }
        occluders_.centre[i] = Vec3(item.world * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1));
        occluders_.half[i] = half;
        occluders_.axes[i] = axes;
    }
}

void GlRenderer::updateSlowMotion(const RenderFrame& frame) {
    const float target = frame.timeScale > 0 && frame.timeScale < 0.5f ? 1.0f : 0.0f;
    const double dt = lastRealTime_ < 0 ? 0 : frame.realTime - lastRealTime_;
    lastRealTime_ = frame.realTime;
    // Eases in and out over a fraction of a second; a first frame (a screenshot) or a
    // frame that took no time shows it at once.
    if (dt <= 0) {
        slowMotion_ = target;
    } else {
        const float step = static_cast<float>(std::min(1.0, dt * 5.0));
        slowMotion_ += (target - slowMotion_) * step;
    }
}

void GlRenderer::drawCamera(const RenderFrame& frame, const CameraView& camera,
                            const QualityLevel& quality) {
    const float aspect = static_cast<float>(sceneWidth_) / static_cast<float>(sceneHeight_);
    CameraPass pass{&camera, kFlipZ * camera.view, Mat4(1), Mat4(1)};
    const float nearClip = std::max(camera.nearClip, 1e-3f);
    const float farClip = std::max(camera.farClip, nearClip * 1.001f);
    pass.projection = glm::perspective(glm::radians(camera.fieldOfView), aspect, nearClip, farClip);
    pass.viewProj = pass.projection * pass.view;
    pass.pixelAngle = glm::radians(camera.fieldOfView) / static_cast<float>(sceneHeight_);
    pass.number = ++passes_;

    const Planes planes = frustumPlanes(pass.viewProj);
    opaque_.clear();
    transparent_.clear();
    for (const Resolved& r : resolved_) {
        if (!inMask(camera.cullingMask, r.item->layer)) continue;
        if (!sphereVisible(planes, r.centre, r.radius)) continue;
        const float depth = -(pass.view * Vec4(r.centre, 1)).z;
        (r.item->material.transparent ? transparent_ : opaque_).push_back({&r, depth});
    }

    if (quality.shadows && shadowMap_) drawShadows(frame, pass);

    GlFramebuffer& target = sampled_ ? *sampled_ : *scene_;
    target.bind();
    glDepthMask(GL_TRUE);

    if (camera.clearsColor) {
        const Vec3 horizon = skyColours(frame, camera).horizon;
        glClearColor(horizon.x, horizon.y, horizon.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Front to back, so hidden surfaces fail the depth test before they are shaded; the
    // ground and other huge pieces last, as most of them is behind something.
    std::sort(opaque_.begin(), opaque_.end(), [](const Visible& a, const Visible& b) {
        const bool hugeA = a.draw->radius > kHuge, hugeB = b.draw->radius > kHuge;
        return hugeA != hugeB ? hugeB : a.depth < b.depth;
    });
    const bool bumps = quality.heavyEffects;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    drawItems(frame, pass, opaque_, false, bumps);
    if (quality.shadows && !sampled_) drawContactShadows(pass);
    if (camera.clearsColor) drawSky(frame, pass, quality.heavyEffects);

    // Back to front, without depth writes, so glass shows what is behind it.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Visible& a, const Visible& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    drawItems(frame, pass, transparent_, true, bumps);

    drawParticles(frame, pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // Where everything was drawn, for the next frame's motion; the motion itself for
    // the first camera that blurs.
    if (quality.heavyEffects) {
        for (const Visible& v : opaque_) nextWorld_[v.draw->item->object] = {v.draw->item->world, submits_};
        if (camera.motionBlur && camera.motionBlurAmount > 0 && !blurCamera_) drawVelocity(pass);
        previousViewProj_[camera.camera] = {pass.viewProj, submits_};
    }
}

void GlRenderer::drawShadows(const RenderFrame& frame, CameraPass& pass) {
    const float aspect = static_cast<float>(sceneWidth_) / static_cast<float>(sceneHeight_);
    const Vec3 light = -toSun(frame.lighting);
    const int size = shadowMap_->size();
    pass.lightViewProj = GlShadowMap::fit(*pass.camera, aspect, light, size);
    // Row 0 of the light matrix has length 1 / half-width of the mapped square.
    const Mat4& m = pass.lightViewProj;
    const float rowLength = glm::length(Vec3(m[0][0], m[1][0], m[2][0]));
    // The square is 2 / rowLength wide, so this is one texel in world units. A half-width of 50
    // gives a row length of 0.02, and at 2048 texels a result of 100 / 2048, about 0.049.
    pass.shadowTexel = rowLength > 0 ? 2.0f / rowLength / static_cast<float>(size) : 0;

    shadowMap_->bindForDrawing();
    shadow_->use();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // planes and open shapes cast from either side
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, so lit surfaces do not
    // shadow themselves in stripes.
    glPolygonOffset(1.5f, 3.0f);
    const Planes planes = frustumPlanes(pass.lightViewProj);
    const GLint lightModel = shadow_->uniform("uLightModel");
    for (const Resolved& r : resolved_) {
        const DrawItem& item = *r.item;
        if (!item.castShadows || item.material.transparent) continue;
        if (!inMask(pass.camera->cullingMask, item.layer)) continue;
        // Tested against the light's planes, not the camera's, because an object out of view can
        // still throw its shadow into it.
        if (!sphereVisible(planes, r.centre, r.radius)) continue;
        const Mat4 lm = pass.lightViewProj * item.world;
        glUniformMatrix4fv(lightModel, 1, GL_FALSE, glm::value_ptr(lm));
        glBindVertexArray(r.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, r.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    // The offset is global state and would shift the depths of the scene's own triangles if left
    // on.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::drawSky(const RenderFrame& frame, const CameraPass& pass, bool heavyEffects) {
    const SkyColours colours = skyColours(frame, *pass.camera);
    const Vec3 ground = colours.horizon * 0.75f;
    // No sun glow in a night sky (a dark horizon), a dimmed one through fog.
    const LightingParams& light = frame.lighting;
    const float daylight = glm::smoothstep(0.05f, 0.25f, luminance(colours.horizon));
    const Vec3 glow = linear(light.sunColor) * light.sunIntensity * daylight *
                      (frame.fog.enabled ? 0.35f : 1.0f);
    const float clouds = frame.sky.enabled ? frame.sky.clouds : 0.0f;

    GlProgram& sky = skyProgram(clouds > 0, heavyEffects);
    sky.use();
    // The view rays at the screen's middle and its edges, in the world.
    const CameraView& camera = *pass.camera;
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float aspect = static_cast<float>(sceneWidth_) / static_cast<float>(sceneHeight_);
    // The camera's axes in the world: the rows of its view's rotation.
    const Mat4& view = camera.view;
    const Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
    const Vec3 forward(view[0][2], view[1][2], view[2][2]);
    glUniform3fv(sky.uniform("uRayRight"), 1, glm::value_ptr(right * tanHalf * aspect));
    glUniform3fv(sky.uniform("uRayUp"), 1, glm::value_ptr(up * tanHalf));
    glUniform3fv(sky.uniform("uRayForward"), 1, glm::value_ptr(forward));
    glUniform3fv(sky.uniform("uHorizon"), 1, glm::value_ptr(linear(colours.horizon)));
    glUniform3fv(sky.uniform("uZenith"), 1, glm::value_ptr(linear(colours.zenith)));
    glUniform3fv(sky.uniform("uGround"), 1, glm::value_ptr(linear(ground)));
    const Vec3 sun = toSun(light);
    glUniform3fv(sky.uniform("uToSun"), 1, glm::value_ptr(sun));
    glUniform3fv(sky.uniform("uSunGlow"), 1, glm::value_ptr(glow));
    glUniform1f(sky.uniform("uClouds"), clouds);
    glUniform3fv(sky.uniform("uCloudColor"), 1,
                 glm::value_ptr(linear(frame.sky.cloudColor) * (frame.fog.enabled ? 0.8f : 1.0f)));
    glUniform1f(sky.uniform("uTime"), static_cast<float>(std::fmod(frame.realTime, 10000.0)));
    glUniform1f(sky.uniform("uExposure"), exposureOf(frame));
    // At the far plane, behind everything already drawn.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void GlRenderer::setFrameUniforms(LitProgram& lit, const RenderFrame& frame,
                                  const CameraPass& pass) {
    lit.frameSet = pass.number;
    const LitUniforms& u_ = lit.u;
    const LightingParams& light = frame.lighting;
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, glm::value_ptr(pass.lightViewProj));
    glUniform1f(u_.normalOffset, pass.shadowTexel * 1.5f);
    glUniform3fv(u_.cameraPos, 1, glm::value_ptr(pass.camera->position));
    const Vec3 sun = toSun(light);
    glUniform3fv(u_.toSun, 1, glm::value_ptr(sun));
    const Vec3 sunColor = linear(light.sunColor) * std::max(light.sunIntensity, 0.0f);
    glUniform3fv(u_.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(u_.ambient, 1, glm::value_ptr(linear(light.ambient)));
    const bool shadows = pass.shadowTexel > 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_->texture() : 0);
    glUniform1i(u_.shadowMap, 0);
    const float texel = shadows ? 1.0f / static_cast<float>(shadowMap_->size()) : 0;
    glUniform2f(u_.shadowTexel, texel, texel);
    glUniform1f(u_.pixelAngle, pass.pixelAngle);
    glUniform1i(u_.fogMode, fogModeIndex(frame.fog));
    glUniform3fv(u_.fogColor, 1, glm::value_ptr(linear(frame.fog.color)));
    glUniform3f(u_.fog, frame.fog.density, frame.fog.start, frame.fog.end);
    // Far off, everything melts into the horizon, well before the far clip plane.
    const Vec3 horizon = linear(skyColours(frame, *pass.camera).horizon);
    glUniform3fv(u_.hazeColor, 1, glm::value_ptr(horizon));
    const float far = pass.camera->farClip;
    glUniform2f(u_.haze, far * 0.35f, far * 0.97f);
    glUniform1f(u_.exposure, exposureOf(frame));
}

void GlRenderer::drawItems(const RenderFrame& frame, const CameraPass& pass,
                           const std::vector<Visible>& items, bool transparent, bool bumps) {
    const bool shadows = pass.shadowTexel > 0;
    // World space is left-handed (+X right, +Y up, +Z forward), so triangles whose
    // right-hand-rule normal faces the viewer appear clockwise on screen.
    bool mirrored = false;
    glFrontFace(GL_CW);
    LitProgram* current = nullptr;
    for (const Visible& v : items) {
        const DrawItem& item = *v.draw->item;
        const MaterialView& m = item.material;
        LitProgram& lit = litProgram(m.pattern, bumps, shadows);
        if (&lit != current) {
            lit.program->use();
            if (lit.frameSet != pass.number) setFrameUniforms(lit, frame, pass);
            current = &lit;
        }
        const LitUniforms& u_ = lit.u;
        const bool flip = glm::determinant(Mat4(item.world)) < 0;
        if (flip != mirrored) {
            // A mirroring scale turns the winding around.
            glFrontFace(flip ? GL_CCW : GL_CW);
            mirrored = flip;
        }
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.world)));
        glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.world));
        glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const float alpha = transparent ? std::clamp(m.color.a, 0.0f, 1.0f) : 1.0f;
        const Vec3 colour = linear(m.color);
        glUniform4f(u_.color, colour.x, colour.y, colour.z, alpha);
        glUniform3fv(u_.emission, 1, glm::value_ptr(linear(m.emission)));
        glUniform1f(u_.metallic, std::clamp(m.metallic, 0.0f, 1.0f));
        glUniform1f(u_.roughness, std::clamp(m.roughness, 0.0f, 1.0f));
        glUniform3fv(u_.patternColor, 1, glm::value_ptr(linear(m.patternColor)));
        glUniform1f(u_.patternScale, std::max(m.patternScale, 1e-3f));
        // Bumps of a few millimetres: enough to catch the light, never enough to show
        // at the silhouette.
        glUniform1f(u_.bump, std::clamp(m.bump, 0.0f, 1.0f) * 0.012f);
        glUniform1f(u_.grow, std::clamp(m.minPixels, 0.0f, 16.0f) * 0.5f * pass.pixelAngle);
        glBindVertexArray(v.draw->mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, v.draw->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glFrontFace(GL_CCW);
}

void GlRenderer::drawParticles(const RenderFrame& frame, const CameraPass& pass) {
    particleData_.clear();
    for (const ParticleBatch& batch : frame.particles) {
        if (!inMask(pass.camera->cullingMask, batch.layer)) continue;
        for (const ParticleVertex& p : batch.particles) {
            if (p.size <= 0 || p.color.a <= 0) continue;
            particleData_.insert(
                particleData_.end(),
                {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b,
                 std::min(p.color.a, 1.0f), p.trail.x, p.trail.y, p.trail.z});
        }
    }
    if (particleData_.empty()) return;

    const auto bytes = static_cast<GLsizeiptr>(particleData_.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    if (bytes > particleCapacity_) {
        particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, particleCapacity_, nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan last frame's data so the driver need not wait for it.
        glBufferData(GL_ARRAY_BUFFER, particleCapacity_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, particleData_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    particle_->use();
    glUniformMatrix4fv(particle_->uniform("uView"), 1, GL_FALSE, glm::value_ptr(pass.view));
    glUniformMatrix4fv(particle_->uniform("uProjection"), 1, GL_FALSE,
                       glm::value_ptr(pass.projection));
    setFogUniforms(*particle_, frame.fog);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(particleVertexArray_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                          static_cast<GLsizei>(particleData_.size() / kParticleFloats));
}

void GlRenderer::drawContactShadows(const CameraPass& pass) {
    if (occluders_.count == 0) return;
    scene_->attachDepth(false);
    contact_->use();
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, scene_->depthTexture());
    glUniform1i(contact_->uniform("uDepth"), 2);
    const Mat4 inverse = glm::inverse(pass.viewProj);
    glUniformMatrix4fv(contact_->uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform2f(contact_->uniform("uTargetSize"), static_cast<float>(sceneWidth_),
                static_cast<float>(sceneHeight_));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the far faces: one pixel once, the camera inside or not
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glBindVertexArray(boxVertexArray_);
    for (int i = 0; i < occluders_.count; ++i) {
        const Vec3 half = occluders_.half[i];
        const glm::mat3& axes = occluders_.axes[i];
        // The volume the shadow can fall in: the footprint widened by its reach, from
        // the body's lower half down to well under it.
        const float top = -half.y * 0.3f, bottom = -half.y - 1.6f;
        const Vec3 size(half.x + 1.1f, (top - bottom) * 0.5f, half.z + 1.1f);
        const Vec3 centre = occluders_.centre[i] + axes * Vec3(0, (top + bottom) * 0.5f, 0);
        Mat4 model(axes);
        model[3] = Vec4(centre, 1);
        const Mat4 mvp = pass.viewProj * glm::scale(model, size);
        glUniformMatrix4fv(contact_->uniform("uModelViewProj"), 1, GL_FALSE, glm::value_ptr(mvp));
        glUniform3fv(contact_->uniform("uCentre"), 1, glm::value_ptr(occluders_.centre[i]));
        glUniformMatrix3fv(contact_->uniform("uAxes"), 1, GL_FALSE, glm::value_ptr(axes));
        glUniform3fv(contact_->uniform("uHalf"), 1, glm::value_ptr(half));
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    scene_->attachDepth(true);
    scene_->bind();
}

void GlRenderer::drawVelocity(const CameraPass& pass) {
    // At half the scene's size: streaks are soft anyway.
    const int width = std::max(1, sceneWidth_ / 2), height = std::max(1, sceneHeight_ / 2);
    if (!velocityTarget_) {
        std::string error;
        velocityTarget_ = GlFramebuffer::create(width, height, error);
        if (!velocityTarget_) {
            log::warn("motion blur is off: " + error);
            return;
        }
    } else if (!velocityTarget_->resize(width, height)) {
        return;
    }
    // The camera's view a frame ago; none (blur just began, another camera): no motion.
    auto before = previousViewProj_.find(pass.camera->camera);
    const bool continuing = before != previousViewProj_.end() && before->second.submit + 1 == submits_;
    const Mat4 previousViewProj = continuing ? before->second.matrix : pass.viewProj;

    velocityTarget_->bind();
    glClearColor(0.5f, 0.5f, 1, 1);  // no motion, as far as can be
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    velocity_->use();
    glUniform1f(velocity_->uniform("uRange"), kVelocityRange);
    glUniform1f(velocity_->uniform("uFar"), pass.camera->farClip);
    const GLint now = velocity_->uniform("uModelViewProj");
    const GLint then = velocity_->uniform("uPreviousModelViewProj");
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (const Visible& v : opaque_) {
        const DrawItem& item = *v.draw->item;
        auto was = previousWorld_.find(item.object);
        const Mat4 previousWorld =
            continuing && was != previousWorld_.end() && was->second.submit + 1 == submits_
                ? was->second.matrix
                : item.world;
        const Mat4 a = pass.viewProj * item.world, b = previousViewProj * previousWorld;
        glUniformMatrix4fv(now, 1, GL_FALSE, glm::value_ptr(a));
        glUniformMatrix4fv(then, 1, GL_FALSE, glm::value_ptr(b));
        glBindVertexArray(v.draw->mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, v.draw->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    blurCamera_ = pass.camera;
    (sampled_ ? *sampled_ : *scene_).bind();
}

const GlFramebuffer& GlRenderer::blurred(const GlFramebuffer& image, float amount) {
    if (!blurTarget_) {
        std::string error;
        blurTarget_ = GlFramebuffer::create(image.width(), image.height(), error);
        if (!blurTarget_) {
            log::warn("motion blur is off: " + error);
            return image;
        }
    } else if (!blurTarget_->resize(image.width(), image.height())) {
        return image;
    }
    blurTarget_->bind();
    blur_->use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image.colorTexture());
    glUniform1i(blur_->uniform("uImage"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, velocityTarget_->colorTexture());
    glUniform1i(blur_->uniform("uVelocity"), 1);
    glUniform1f(blur_->uniform("uRange"), kVelocityRange);
    // The amount is the share of a frame's motion drawn as a streak; a little over one
    // frame reads as speed without smearing the picture.
    glUniform1f(blur_->uniform("uAmount"), std::clamp(amount, 0.0f, 1.0f) * 2.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return *blurTarget_;
}

void GlRenderer::finishOnto(const GlFramebuffer& image, const QualityLevel& quality) {
    (void)quality;
    const bool smooth = !sampled_;
    const bool grade = slowMotion_ > 0.001f;
    const bool upscaled = image.width() < viewWidth_ || image.height() < viewHeight_;
    // Smoothing and the slow-motion look at the scene's own size (fewer pixels to work
    // on than the screen's); then the stretch onto the screen, sharpened when the scene
    // is a good deal smaller than the screen, or a plain copy.
    const GlFramebuffer* picture = &image;
    if ((smooth || grade) && upscaled) {
        std::string error;
        if (!finishTarget_) finishTarget_ = GlFramebuffer::create(image.width(), image.height(), error);
        if (finishTarget_ && finishTarget_->resize(image.width(), image.height())) {
            finishTarget_->bind();
            finishPass(image, smooth, false, 0);
            picture = finishTarget_.get();
        }
    }
    const float upscale = static_cast<float>(viewWidth_) / static_cast<float>(picture->width());
    const float sharpen = upscale > 1.7f ? std::min((upscale - 1.0f) * 0.35f, 0.6f) : 0.0f;
    const bool pending = picture == &image && (smooth || grade);
    if (!pending && sharpen == 0) {
        picture->blitTo(output_, 0, 0, viewWidth_, viewHeight_);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, output_);
    glViewport(0, 0, viewWidth_, viewHeight_);
    // Smoothing reads the pixel under it exactly, so only at the picture's own size.
    finishPass(*picture, pending && smooth && !upscaled, sharpen > 0, sharpen);
}

void GlRenderer::finishPass(const GlFramebuffer& image, bool smooth, bool sharpen, float amount) {
    GlProgram& finishing = finishProgram(smooth, sharpen);
    finishing.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image.colorTexture());
    glUniform1i(finishing.uniform("uImage"), 0);
    glUniform2f(finishing.uniform("uTexel"), 1.0f / static_cast<float>(image.width()),
                1.0f / static_cast<float>(image.height()));
    glUniform1f(finishing.uniform("uSharpen"), amount);
    glUniform1f(finishing.uniform("uVignette"), 0.0f);
    // The look is put on once, in whichever pass reads the drawn scene.
    const bool first = &image == scene_.get() || &image == blurTarget_.get();
    glUniform1f(finishing.uniform("uSlowMotion"), first ? slowMotion_ : 0.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::finish() {
    glBindFramebuffer(GL_FRAMEBUFFER, output_);
    glViewport(0, 0, viewWidth_, viewHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace velmar
