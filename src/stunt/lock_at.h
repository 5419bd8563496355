// LockAt: a camera of the stunt scene that keeps turning to the stunt car in play, the
// revived copy as well as the car the level started with.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Camera;
}

namespace VelmarGame {

class LockAt : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<LockAt>&) {}  // no scene fields

    velmar::Handle<velmar::Camera> view;  // the camera on its own object

protected:
    void onEnable() override;
    void update() override;
};

}  // namespace VelmarGame
