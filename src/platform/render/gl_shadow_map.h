// GlShadowMap: the sun's depth map for one camera, fitted around the part of that
// camera's view where shadows are worth their texels (the first stretch in front of
// it). The fit snaps to whole texels and rounds its size, so shadows hold still while
// the camera moves instead of crawling.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/render_frame.h"

namespace velmar {

class GlShadowMap {
public:
    static constexpr int kDefaultSize = 2048;
    static constexpr float kShadowDistance = 50;  // metres of view that get shadows
    static constexpr float kCasterMargin = 60;    // casters this far toward the sun count

    // Null with `error` set when the driver refuses the depth target.
    static std::unique_ptr<GlShadowMap> create(int size, std::string& error);
    ~GlShadowMap();
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;

    // The light's view-projection covering `camera`'s view (aspect = width / height),
    // for light travelling along `lightDirection` (normalised).
    static Mat4 fit(const CameraView& camera, float aspect, Vec3 lightDirection, int size);

    void bindForDrawing() const;  // binds the depth target, sets the viewport, clears it
    GLuint texture() const { return depth_; }
    int size() const { return size_; }

private:
    GlShadowMap() = default;

    GLuint framebuffer_ = 0;
    GLuint depth_ = 0;
    int size_ = 0;
};

}  // namespace velmar
