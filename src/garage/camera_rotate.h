// CameraRotate: orbits the camera it sits on around the car on show. One finger
// dragging sideways spins it (a mouse dragged with its button held counts as that
// finger); with no finger, or with two or more, it eases into a slow turn of its own.
// The spin is in degrees per frame and carries over between frames, so a flick keeps
// turning and then settles back into the idle turn. The class keeps the name the
// scenes bind to.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

class CameraRotate : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<CameraRotate>& t);  // scene fields

    static inline velmar::Handle<CameraRotate> instance;  // the first orbiting camera created

    float cameraRotateSpeed = 5;  // degrees per frame per pixel of (clamped) finger movement
    float simplerotate = 5;       // idle turn: simplerotate * 0.02 degrees per frame
    velmar::Handle<velmar::GameObject> vehicleRoot;  // the point orbited (the car's place)
    float x = 0;            // the spin now, degrees per frame
    bool IsRotate = true;   // turn by itself while nobody drags

protected:
    void awake() override;
    void update() override;

private:
    // The sideways movement of the one dragging finger this frame, in pixels: absent
    // when there is not exactly one finger (or held mouse), 0 when it held still.
    struct Drag {
        bool oneFinger = false;
        bool moved = false;
        float dx = 0;
    };
    Drag readDrag();

    velmar::Vec2 lastPointer_{0, 0};  // where the held mouse was last frame
};
