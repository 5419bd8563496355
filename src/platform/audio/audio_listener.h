// AudioListener: where the player hears the world from, which is where they see it
// from: the live camera. Of the enabled cameras on active objects, that is the one
// whose picture fills the screen last: the highest depth among those that clear the
// colour (overlays that draw over it without clearing are not a point of view), or
// the highest depth of all when none clears. Switching views (the driving camera to a
// cinematic one) moves the listener with them. No camera, no listener: 3D sources are
// then heard as if they were 2D.
//
// The cameras are found again only when the world's structure changes (objects or
// components come and go); which one is live is decided every time it is asked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/spatial_gains.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace velmar {

class Camera;

class AudioListener {
public:
    explicit AudioListener(World& world) : world_(world) {}

    std::optional<ListenerPose> pose();  // none without a live camera
    Camera* liveCamera();

private:
    World& world_;
    std::uint64_t scannedAt_ = ~std::uint64_t{0};  // structure version of the last scan
    std::vector<Handle<Camera>> cameras_;
};

}  // namespace velmar
