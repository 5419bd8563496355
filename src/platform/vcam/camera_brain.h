// CameraBrain: sits on the rendering camera's object and moves that object to the
// live virtual camera's shot every frame (FramePhase::Camera, after update, sequences
// and tweens, so the shot's targets have moved for the frame).
//
// When the live shot changes, the brain blends from the pose its camera had to the new
// shot over the shot's blend-in time, or its own defaultBlend (1 s unless the scene
// says otherwise): position lerp and rotation slerp along an ease-in-out curve, towards
// where the new shot is now each frame, so a shot that follows the car is caught up
// with. The blend ends exactly on the shot. A blend time of 0 cuts. The first shot a
// brain gets, with none shown before, is cut to: there is no earlier view to come from.
// Blends run on game time, slowed by slow motion, unless ignoreTimeScale is set.
//
// A shot that sets a field of view has it applied to the Camera on the brain's object
// (blended along with the pose). With no live shot the brain leaves its camera alone.
//
// Scene fields: "CameraBrain": {"defaultBlend": 1.5, "ignoreTimeScale": false}
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/vcam/virtual_camera.h"

namespace velmar {

class Camera;

class CameraBrain : public Behaviour {  // registered as "CameraBrain"
public:
    static void reflect(TypeBuilder<CameraBrain>& t);  // defaultBlend, ignoreTimeScale

    float defaultBlend() const { return defaultBlend_; }  // seconds; 0 cuts
    void setDefaultBlend(float seconds) { defaultBlend_ = seconds; }
    bool ignoreTimeScale() const { return ignoreTimeScale_; }  // blends on real time
    void setIgnoreTimeScale(bool on) { ignoreTimeScale_ = on; }

    VirtualCamera* shot() const { return shot_.get(); }  // the shot shown or blended to
    bool isBlending() const { return blending_; }

    void step();  // one frame: follow or blend to the live shot (the Camera hook)

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void beginShot(VirtualCamera& shot, const Camera* camera);
    float blendTimeFor(const VirtualCamera& shot) const;

    float defaultBlend_ = 1;
    bool ignoreTimeScale_ = false;

    int hook_ = 0;
    bool hasShot_ = false;  // a shot was shown last frame
    Handle<VirtualCamera> shot_;
    bool blending_ = false;
    double blendElapsed_ = 0;
    double blendDuration_ = 0;
    CameraPose blendFrom_;
    float blendFromFieldOfView_ = 0;
};

}  // namespace velmar
