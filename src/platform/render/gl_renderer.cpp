// GlRenderer: one submit = resolve the frame's meshes, then per camera a shadow pass,
// sky, opaque items, transparent items back to front, particles and motion blur, all
// into the scene target, which is finally stretched over the output framebuffer.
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

constexpr float kMaxBlur = 0.9f;    // the most of the previous frame that shows through
constexpr int kParticleFloats = 8;  // centre xyz, size, rgba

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
// larger than the level's resolution, never larger than the viewport.
std::pair<int, int> sceneSizeFor(int width, int height, const QualityLevel& quality) {
    if (!quality.resolution) return {width, height};
    // The smaller ratio wins so the shape is kept: a 1600 x 1200 viewport under a 1280 x 720 level
    // has ratios 0.8 and 0.6, and gives 960 x 720. The 1 in the list stops a small viewport from
    // being enlarged.
    const float scale = std::min({1.0f, quality.resolution->width / static_cast<float>(width),
                                  quality.resolution->height / static_cast<float>(height)});
    // Rounding a very thin viewport could reach 0, and a target needs at least one pixel each way.
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

}  // namespace

GlRenderer::GlRenderer() {
    lit_ = buildProgram("lit", glsl::kLitVertex, glsl::kLitFragment);
    shadow_ = buildProgram("shadow", glsl::kShadowVertex, glsl::kShadowFragment);
    sky_ = buildProgram("sky", glsl::kSkyVertex, glsl::kSkyFragment);
    particle_ = buildProgram("particle", glsl::kParticleVertex, glsl::kParticleFragment);
    copy_ = buildProgram("copy", glsl::kCopyVertex, glsl::kCopyFragment);

    GlProgram& p = *lit_;
    // The locations are looked up once here and filled in by position, so this order must match
    // the order of the members in LitUniforms.
    u_ = LitUniforms{p.uniform("uModel"),        p.uniform("uNormalMatrix"),
                     p.uniform("uViewProj"),     p.uniform("uLightViewProj"),
                     p.uniform("uNormalOffset"), p.uniform("uColor"),
                     p.uniform("uEmission"),     p.uniform("uMetallic"),
                     p.uniform("uRoughness"),    p.uniform("uCameraPos"),
                     p.uniform("uToSun"),        p.uniform("uSunColor"),
                     p.uniform("uAmbient"),      p.uniform("uShadows"),
                     p.uniform("uShadowMap"),    p.uniform("uShadowTexel"),
                     p.uniform("uFogMode"),      p.uniform("uFogColor"),
                     p.uniform("uFog")};

    // A core profile refuses to draw without a bound vertex array, even when no attributes are
    // read. The sky and the motion blur copy draw with this one.
    glGenVertexArrays(1, &emptyVertexArray_);

    // Particles: a shared unit quad (as a strip) and one instance record per particle.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleVertexArray_);
    glBindVertexArray(particleVertexArray_);
    glGenBuffers(1, &particleCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // This attribute has no divisor, so it advances per vertex and walks the four corners again
    // for each particle.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    const GLsizei stride = kParticleFloats * sizeof(float);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // A divisor of 1 moves to the next record once per instance. Attribute 1 takes the first four
    // floats, centre and size, and attribute 2 the colour that follows them.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Until setViewport() is called from outside, the size is whatever viewport the context had
    // when the renderer was built.
    setViewport(viewport[2], viewport[3]);
}

GlRenderer::~GlRenderer() {
    glDeleteBuffers(1, &particleInstances_);
    glDeleteBuffers(1, &particleCorners_);
    glDeleteVertexArrays(1, &particleVertexArray_);
    glDeleteVertexArrays(1, &emptyVertexArray_);
}

void GlRenderer::setViewport(int width, int height) {
    // A minimised window can report 0 x 0. Keeping at least 1 protects the divisions in
    // sceneSizeFor() and the aspect ratio.
    viewWidth_ = std::max(1, width);
    viewHeight_ = std::max(1, height);
}

void GlRenderer::submit(const RenderFrame& frame) {
    // This count serves as the frame number for the mesh cache and the motion blur history, so it
    // advances before either is used.
    ++submits_;
    // The caller's framebuffer is noted before the passes bind their own; the finished image goes
    // there and finish() binds it again.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    output_ = static_cast<GLuint>(bound);

    const QualityLevel& quality = services().currentQuality();
    prepareTargets(quality);
    resolveDraws(frame);

    scene_->bind();
    // With no camera nothing else would clear the target, and the last frame's image would be
    // shown again.
    if (frame.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const CameraView& camera : frame.cameras) drawCamera(frame, camera, quality);

    scene_->blitTo(output_, 0, 0, viewWidth_, viewHeight_);
    // Eviction waits until drawing is over because resolved_ points into the cache. Meshes drawn
    // in this submit carry its number and so stay.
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
    // Read back from the target, not taken from the request: after a failed resize the old size
    // still holds, and the aspect ratio and history must follow it.
    sceneWidth_ = scene_->width();
    sceneHeight_ = scene_->height();

    // The failure flag stops a failed creation from being tried, and warned about, on every
    // submit.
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

void GlRenderer::resolveDraws(const RenderFrame& frame) {
    resolved_.clear();
    for (const DrawItem& item : frame.draws) {
        if (!item.mesh) continue;
        // The result is shared by all cameras of the frame. The pointers stay good while more
        // meshes are added, since an unordered_map does not move its elements and the cache leaves
        // alone what this frame has used.
        const GlMesh* mesh = meshes_.get(*item.mesh, item.meshVersion, submits_);
        if (!mesh) continue;
        // The longest axis of the world matrix scales the radius, so an object scaled by 1, 3 and
        // 2 has its sphere enlarged three times and is not culled too early.
        const float scale =
            std::max({glm::length(Vec3(item.world[0])), glm::length(Vec3(item.world[1])),
                      glm::length(Vec3(item.world[2]))});
        resolved_.push_back(
            {&item, mesh, Vec3(item.world * Vec4(mesh->centre, 1)), mesh->radius * scale});
    }
}

void GlRenderer::drawCamera(const RenderFrame& frame, const CameraView& camera,
                            const QualityLevel& quality) {
    const float aspect = static_cast<float>(sceneWidth_) / static_cast<float>(sceneHeight_);
    // The flip goes on the left, so it applies after the camera's own view matrix. The two
    // identity matrices are placeholders: the projection is set just below, the light's matrix by
    // drawShadows().
    CameraPass pass{&camera, kFlipZ * camera.view, Mat4(1), Mat4(1)};
    const float nearClip = std::max(camera.nearClip, 1e-3f);
    // Equal or reversed planes would make the projection divide by zero or turn depth around, so
    // far is held slightly beyond near.
    const float farClip = std::max(camera.farClip, nearClip * 1.001f);
    pass.projection = glm::perspective(glm::radians(camera.fieldOfView), aspect, nearClip, farClip);
    pass.viewProj = pass.projection * pass.view;

    const Planes planes = frustumPlanes(pass.viewProj);
    opaque_.clear();
    transparent_.clear();
    for (const Resolved& r : resolved_) {
        if (!inMask(camera.cullingMask, r.item->layer)) continue;
        if (!sphereVisible(planes, r.centre, r.radius)) continue;
        // After the flip, points ahead have negative z; negated, the depth grows with distance, as
        // the transparent sort expects.
        const float depth = -(pass.view * Vec4(r.centre, 1)).z;
        (r.item->material.transparent ? transparent_ : opaque_).push_back({&r, depth});
    }

    // This comes before the scene is bound because it draws into the shadow map's framebuffer. It
    // also fills in the light matrix and texel size that setFrameUniforms() reads.
    if (quality.shadows && shadowMap_) drawShadows(frame, pass);

    scene_->bind();
    // Depth clears obey the depth mask, so writing has to be on before either clear below.
    glDepthMask(GL_TRUE);
    if (camera.clearsColor) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSky(frame, pass);
    } else {
        // An overlay keeps the colours beneath it but needs fresh depth, or nearer objects from an
        // earlier camera would hide its own.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    lit_->use();
    // glUniform calls act on the program in use, so this must follow lit_->use().
    setFrameUniforms(frame, pass);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    drawItems(opaque_, false);

    // Back to front, without depth writes, so glass shows what is behind it.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Visible& a, const Visible& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    // Alpha has its own factors so coverage adds up: alpha 0.5 over an opaque pixel gives 0.5 + 1
    // * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawItems(transparent_, true);

    drawParticles(frame, pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // The blur runs last so that the history holds the camera's complete image, with its glass and
    // particles.
    if (camera.motionBlur && camera.motionBlurAmount > 0 && quality.heavyEffects) {
        applyMotionBlur(camera);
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

void GlRenderer::drawSky(const RenderFrame& frame, const CameraPass& pass) {
    // The clear colour is the horizon; the zenith is a deeper shade of it. With fog on
    // the horizon melts into the fog colour, so fogged ground meets the sky seamlessly.
    const Vec3 clear = rgb(pass.camera->clearColor);
    const FogParams& fog = frame.fog;
    Vec3 horizon = clear;
    // Negative channels are raised to 0 first, since a fractional power of a negative number is
    // undefined. A channel of 0.5 becomes about 0.33, then 0.30 after the 0.9.
    Vec3 zenith = glm::pow(glm::max(clear, Vec3(0)), Vec3(1.6f)) * 0.9f;
    if (fog.enabled) {
        horizon = rgb(fog.color);
        zenith = glm::mix(zenith, horizon, 0.3f);
    }
    const Vec3 ground = horizon * 0.75f;
    // No sun glow in a night sky (a dark horizon), a dimmed one through fog.
    const LightingParams& light = frame.lighting;
    // The glow is off at a horizon luminance of 0.05 or less, half on at 0.15 and full from 0.25.
    // The default clear colour comes to about 0.29, so it gets the full glow.
    const float daylight = glm::smoothstep(0.05f, 0.25f, luminance(horizon));
    const Vec3 glow =
        rgb(light.sunColor) * light.sunIntensity * daylight * (fog.enabled ? 0.35f : 1.0f);

    sky_->use();
    const Mat4 inverse = glm::inverse(pass.viewProj);
    glUniformMatrix4fv(sky_->uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky_->uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(sky_->uniform("uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(sky_->uniform("uGround"), 1, glm::value_ptr(ground));
    const Vec3 sun = toSun(light);
    glUniform3fv(sky_->uniform("uToSun"), 1, glm::value_ptr(sun));
    glUniform3fv(sky_->uniform("uSunGlow"), 1, glm::value_ptr(glow));
    // Without depth test or depth writes the sky fills the background and leaves the cleared depth
    // alone, so all later geometry can cover it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void GlRenderer::setFrameUniforms(const RenderFrame& frame, const CameraPass& pass) {
    const LightingParams& light = frame.lighting;
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, glm::value_ptr(pass.lightViewProj));
    // The lit pass gets an offset of one and a half shadow texels in world units, so it grows with
    // the area the map covers.
    glUniform1f(u_.normalOffset, pass.shadowTexel * 1.5f);
    glUniform3fv(u_.cameraPos, 1, glm::value_ptr(pass.camera->position));
    const Vec3 sun = toSun(light);
    glUniform3fv(u_.toSun, 1, glm::value_ptr(sun));
    // A negative intensity would take light away from the scene, so it counts as 0.
    const Vec3 sunColor = rgb(light.sunColor) * std::max(light.sunIntensity, 0.0f);
    glUniform3fv(u_.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3f(u_.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
    // A texel size of 0 also covers a degenerate light matrix, for which drawShadows() sets 0. The
    // shadow map is read below only when this is true.
    const bool shadows = pass.shadowTexel > 0;
    glUniform1i(u_.shadows, shadows ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_->texture() : 0);
    glUniform1i(u_.shadowMap, 0);
    // This is the step between texels in texture coordinates, unlike pass.shadowTexel, which is in
    // world units.
    const float texel = shadows ? 1.0f / static_cast<float>(shadowMap_->size()) : 0;
    glUniform2f(u_.shadowTexel, texel, texel);
    // The same values as setFogUniforms(), sent through the locations cached for the lit program.
    glUniform1i(u_.fogMode, fogModeIndex(frame.fog));
    glUniform3f(u_.fogColor, frame.fog.color.r, frame.fog.color.g, frame.fog.color.b);
    glUniform3f(u_.fog, frame.fog.density, frame.fog.start, frame.fog.end);
}

void GlRenderer::drawItems(const std::vector<Visible>& items, bool transparent) {
    // World space is left-handed (+X right, +Y up, +Z forward), so triangles whose
    // right-hand-rule normal faces the viewer appear clockwise on screen.
    bool mirrored = false;
    glFrontFace(GL_CW);
    for (const Visible& v : items) {
        const DrawItem& item = *v.draw->item;
        const MaterialView& m = item.material;
        // A negative determinant means an odd number of mirrored axes: a scale of -1, 1, 1 flips
        // the winding, while -1, -1, 1 is just a half turn and does not.
        const bool flip = glm::determinant(Mat4(item.world)) < 0;
        if (flip != mirrored) {
            // A mirroring scale turns the winding around.
            glFrontFace(flip ? GL_CCW : GL_CW);
            mirrored = flip;
        }
        // The inverse transpose keeps normals at right angles to their surface under uneven
        // scaling, where the plain matrix would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.world)));
        glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.world));
        glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        // Opaque items ignore the alpha of their material, so a colour with alpha 0.5 still writes
        // 1 to the scene target.
        const float alpha = transparent ? std::clamp(m.color.a, 0.0f, 1.0f) : 1.0f;
        glUniform4f(u_.color, m.color.r, m.color.g, m.color.b, alpha);
        glUniform3f(u_.emission, m.emission.r, m.emission.g, m.emission.b);
        glUniform1f(u_.metallic, std::clamp(m.metallic, 0.0f, 1.0f));
        glUniform1f(u_.roughness, std::clamp(m.roughness, 0.0f, 1.0f));
        glBindVertexArray(v.draw->mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, v.draw->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    // Back to OpenGL's default winding, so later draws that cull do not inherit the clockwise
    // setting.
    glFrontFace(GL_CCW);
}

void GlRenderer::drawParticles(const RenderFrame& frame, const CameraPass& pass) {
    particleData_.clear();
    for (const ParticleBatch& batch : frame.particles) {
        if (!inMask(pass.camera->cullingMask, batch.layer)) continue;
        for (const ParticleVertex& p : batch.particles) {
            if (p.size <= 0 || p.color.a <= 0) continue;
            // The order and count of these floats must match kParticleFloats and the attribute
            // layout set up in the constructor.
            particleData_.insert(particleData_.end(),
                                 {p.position.x, p.position.y, p.position.z, p.size, p.color.r,
                                  p.color.g, p.color.b, std::min(p.color.a, 1.0f)});
        }
    }
    if (particleData_.empty()) return;

    const auto bytes = static_cast<GLsizeiptr>(particleData_.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    if (bytes > particleCapacity_) {
        // At least doubling keeps a growing effect from reallocating each frame: from 3200 bytes,
        // a need of 4000 gives 6400, and a need of 8000 gives 8000.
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
    // Solid surfaces still hide particles through the depth test, but particles do not hide one
    // another, as they are drawn unsorted.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Premultiplied blending: the shader's colour is added as it is and alpha only dims what lies
    // behind, so low alpha with a bright colour adds light.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(particleVertexArray_);
    // Four strip vertices per particle and one instance per eight floats, so 240 floats draw 30
    // particles.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                          static_cast<GLsizei>(particleData_.size() / kParticleFloats));
}

void GlRenderer::applyMotionBlur(const CameraView& camera) {
    if (!history_) {
        std::string error;
        history_ = GlFramebuffer::create(sceneWidth_, sceneHeight_, error);
        if (!history_) {
            log::warn("motion blur is off: " + error);
            return;
        }
    }
    // History from this camera's previous frame at this size blends in; anything else
    // (blur just switched on, another camera, a resize) starts it afresh.
    const bool continuing = historyValid_ && historyCamera_ == camera.camera &&
                            historySubmit_ + 1 == submits_ && history_->width() == sceneWidth_ &&
                            history_->height() == sceneHeight_;
    // A fresh start needs the history to take the scene's size; if that fails, the frame is left
    // unblurred.
    if (!continuing && !history_->resize(sceneWidth_, sceneHeight_)) return;
    if (continuing) {
        scene_->bind();
        copy_->use();
        // The blended result becomes the next history, so old images fade geometrically: at 0.5 a
        // frame's share falls to 0.25, then 0.125. The cap leaves at least a tenth for the new
        // frame, or the picture would freeze.
        glUniform1f(copy_->uniform("uAlpha"), std::clamp(camera.motionBlurAmount, 0.0f, kMaxBlur));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, history_->colorTexture());
        glUniform1i(copy_->uniform("uImage"), 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Zero and one for alpha leave the scene's own alpha unchanged while the colours mix.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glBindVertexArray(emptyVertexArray_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Copied after the blend, at equal size, so the trail carries on into the next frame.
    scene_->blitTo(history_->id(), 0, 0, sceneWidth_, sceneHeight_);
    historyValid_ = true;
    historyCamera_ = camera.camera;
    // The next submit's number must be exactly one more for the history to count; a skipped frame
    // starts it afresh.
    historySubmit_ = submits_;
    // Later cameras draw into the scene target, and the copy has just worked with another
    // framebuffer.
    scene_->bind();
}

void GlRenderer::finish() {
    // The passes leave their own framebuffer, viewport and state behind. From here the caller's
    // framebuffer is bound at full size with depth test and culling off and alpha blending on,
    // ready for flat drawing over the scene.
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
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace velmar
