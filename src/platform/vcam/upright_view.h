// UprightView: keeps what a camera frames whole on a window held upright. A camera's
// field of view is the angle it sees from top to bottom, so on a tall, narrow window
// the same angle leaves little from side to side: whatever the shot was framed around
// across a landscape window is cut at both sides. On a window narrower than
// referenceAspect (width over height) this widens the camera's vertical angle until it
// sees across the width what a window of referenceAspect would; on wider windows the
// camera keeps its own angle.
//
// The angle the scene (or a tween, or a shot) gives the camera stays the one it is
// worked out from: a value someone else sets is taken as the new landscape angle, and
// the widening is applied on top of it each frame, after the camera brain has placed
// its shot, so a view never widens twice.
//
// Sits on the object of the Camera it fits, after any CameraBrain there.
// Scene files: "UprightView": {"referenceAspect": 1.2}
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace velmar {

// The vertical angle (degrees) that sees across a window of `aspect` (width over
// height) what `fieldOfView` sees across one of `referenceAspect`; `fieldOfView` itself
// on windows at least that wide.
float uprightFieldOfView(float fieldOfView, float aspect, float referenceAspect);

class UprightView : public Behaviour {  // registered as "UprightView"
public:
    static void reflect(TypeBuilder<UprightView>& t);

    float referenceAspect = 1;  // windows narrower than this widen the view

    void fit();  // one frame: the camera's angle for the window's shape now

protected:
    void onEnable() override;
    void onDisable() override;

private:
    int hook_ = 0;
    float landscape_ = 0;  // the angle the camera was given
    float applied_ = -1;   // the angle this set last (-1: none yet)
};

}  // namespace velmar
