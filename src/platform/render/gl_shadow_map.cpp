// GlShadowMap: a depth texture compared in the shader (hardware-filtered), and the
// stable orthographic fit around a camera's near view.
#include "platform/render/gl_shadow_map.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmar {

// Returns null with error filled in when the framebuffer is incomplete; the unique_ptr then
// deletes whatever was already generated. On success error is left untouched.
std::unique_ptr<GlShadowMap> GlShadowMap::create(int size, std::string& error) {
    std::unique_ptr<GlShadowMap> map(new GlShadowMap());
    map->size_ = size;
    glGenTextures(1, &map->depth_);
    glBindTexture(GL_TEXTURE_2D, map->depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Only level 0 exists, so the default mipmapped minifying filter would leave the texture
    // incomplete. With comparison on, linear filtering blends the compare results, not the depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow gives undefined results without this mode. LEQUAL yields 1 (lit) where the
    // fragment is no farther from the light than the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &map->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, map->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map->depth_, 0);
    const GLenum none = GL_NONE;
    // Without a colour attachment, desktop OpenGL 3.3 counts the framebuffer as incomplete unless
    // drawing and reading colour are both turned off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        error = "the OpenGL driver refused a " + std::to_string(size) + " square shadow map";
        return nullptr;
    }
    return map;
}

GlShadowMap::~GlShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteTextures(1, &depth_);
}

// Leaves its own framebuffer and viewport set, so the caller must restore both. Depth writes must
// be on, because glClear obeys the depth mask.
void GlShadowMap::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Returns the world-to-light-clip matrix. The camera looks along +Z here, hence the positive d
// below, and lightDirection points the way the light travels.
Mat4 GlShadowMap::fit(const CameraView& camera, float aspect, Vec3 lightDirection, int size) {
    // The corners of the shadowed slice of the view, in world space.
    const float nearDist = camera.nearClip;
    const float farDist = std::clamp(kShadowDistance, nearDist + 1.0f, camera.farClip);
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const Mat4 cameraToWorld = glm::inverse(camera.view);
    std::array<Vec3, 8> corners;
    int k = 0;
    for (float d : {nearDist, farDist}) {
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f}) {
                const Vec4 local(sx * d * tanY * aspect, sy * d * tanY, d, 1);
                corners[k++] = Vec3(cameraToWorld * local);
            }
        }
    }
    Vec3 centre(0);
    for (const Vec3& c : corners) centre += c / 8.0f;
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // A sphere's size doesn't depend on the view's rotation; rounding up, say 41.3 to 42, also
    // hides floating-point wobble that would change the texel size.
    radius = std::ceil(radius);  // a steady size while the camera turns

    // lookAt breaks down when up is parallel to the view direction, so a nearly vertical light
    // uses Z instead.
    const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAt(Vec3(0), lightDirection, up);
    Vec3 c = Vec3(lightView * Vec4(centre, 1));
    const float texel = 2 * radius / static_cast<float>(size);
    // Moving the centre in whole texels stops shadow edges from shimmering as the camera moves.
    // With radius 50 and size 2048 a texel is 0.0488, so x = 10.03 snaps to 205 texels, 10.01.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The light looks down -Z, so distances are -c.z. The near plane is pulled back by
    // kCasterMargin to catch casters between the light and the visible slice.
    const Mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                       -c.z - radius - kCasterMargin, -c.z + radius);
    return projection * lightView;
}

}  // namespace velmar
