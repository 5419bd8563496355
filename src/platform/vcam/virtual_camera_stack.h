// VirtualCameraStack: the live shots of a world in the order they were activated, so
// every camera brain agrees on which one is shown (the most recent) and which takes
// over when it goes (the most recent of the rest).
#pragma once

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace velmar {

class VirtualCamera;

class VirtualCameraStack final : public WorldExtension {
public:
    explicit VirtualCameraStack(World&) {}

    void activate(VirtualCamera& shot);    // to the top, also when it was live already
    void deactivate(VirtualCamera& shot);  // out of the stack wherever it is
    VirtualCamera* live();                 // the shot to show, or null when none is live
    std::size_t liveCount() const { return shots_.size(); }

private:
    std::vector<Handle<VirtualCamera>> shots_;  // oldest first
};

}  // namespace velmar
