// Camera: a view the renderer draws. It looks from its object's world pose along +Z,
// with +Y up. Several cameras may be enabled at once (a main view and an overlay); they
// are drawn in order of depth, lowest first, each over the last.
//
// Scene fields: fieldOfView (vertical degrees), nearClip, farClip, clearColor,
// clearsColor (false: keep what earlier cameras drew, clear depth only), depth and
// cullingMask (the layers drawn, one bit each; -1 = all). Values a scene gives outside
// what a projection allows are clamped when the frame is collected.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"

namespace velmar {

class Camera : public Behaviour {  // registered as "Camera"
public:
    static constexpr float kMinFieldOfView = 1;
    static constexpr float kMaxFieldOfView = 179;
    static void reflect(TypeBuilder<Camera>& t);

    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void setFieldOfView(float degrees);                 // clamped to 1..179; NaN ignored
    float nearClip() const { return nearClip_; }
    float farClip() const { return farClip_; }
    void setClipPlanes(float nearClip, float farClip);  // kept 0 < near < far
    Color clearColor() const { return clearColor_; }
    void setClearColor(Color color) { clearColor_ = color; }
    bool clearsColor() const { return clearsColor_; }
    void setClearsColor(bool clears) { clearsColor_ = clears; }
    float depth() const { return depth_; }  // draw order among enabled cameras
    void setDepth(float depth) { depth_ = depth; }
    std::uint32_t cullingMask() const { return static_cast<std::uint32_t>(cullingMask_); }
    void setCullingMask(std::uint32_t mask) { cullingMask_ = static_cast<int>(mask); }

    // What a projection can use of the fields as a scene set them.
    float drawnFieldOfView() const;
    float drawnNearClip() const;
    float drawnFarClip() const;

    void onAttach() override;  // makes sure the world collects frames
    void onDetach() override;  // and lets go of this one

private:
    float fieldOfView_ = 60;
    float nearClip_ = 0.3f;
    float farClip_ = 1000;
    Color clearColor_{0.19f, 0.3f, 0.47f, 1};
    bool clearsColor_ = true;
    float depth_ = 0;
    int cullingMask_ = -1;
};

}  // namespace velmar
