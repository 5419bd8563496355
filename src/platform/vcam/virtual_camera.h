// VirtualCamera: one camera shot of a scene (the chase view behind the car, a fixed
// view over a crash zone, the garage turntable). It does not draw anything; the camera
// brain (camera_brain.h) on the rendering camera moves that camera to the live shot.
//
// A shot is live while its object is active in the hierarchy and the component is
// enabled. Of the live shots, the one activated most recently is shown: the game
// switches views by activating one, and when that one goes inactive again the most
// recent shot still live takes over. Activation order decides, not a priority number.
//
// Scene fields:
//   "VirtualCamera": {"lookAt": "Car", "fieldOfView": 50, "blendInTime": 0.5}
// lookAt: when set, the shot looks at that object from the shot's own position
// (otherwise it uses the shot's own rotation); fieldOfView: vertical degrees, 0 leaves
// the rendering camera's own; blendInTime: seconds the brain takes to blend to this
// shot, negative for the brain's default.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace velmar {

struct CameraPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

class VirtualCamera : public Behaviour {  // registered as "VirtualCamera"
public:
    static void reflect(TypeBuilder<VirtualCamera>& t);  // lookAt, fieldOfView, blendInTime

    Handle<GameObject> lookAt() const { return lookAt_; }
    void setLookAt(Handle<GameObject> target) { lookAt_ = target; }  // e.g. the player's car
    float fieldOfView() const { return fieldOfView_; }  // 0 (or less): the camera's own
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    bool setsFieldOfView() const { return fieldOfView_ > 0; }  // NaN sets none
    float blendInTime() const { return blendInTime_; }         // negative: the brain's default
    void setBlendInTime(float seconds) { blendInTime_ = seconds; }

    bool isLive() const { return isActiveAndEnabled(); }  // a candidate for being shown
    CameraPose pose() const;  // where the shot films from and where it looks now

protected:
    void onEnable() override;   // becomes the most recent live shot
    void onDisable() override;  // leaves the live shots

private:
    Handle<GameObject> lookAt_;
    float fieldOfView_ = 0;
    float blendInTime_ = -1;
};

}  // namespace velmar
