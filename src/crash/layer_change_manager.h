// LayerChangeManager: eases a group of obstacles from the second attempt on by moving
// them to the default layer, out of the layers that end the player's run.
#pragma once

#include "platform/core/component.h"

namespace VelmarGame {

class LayerChangeManager : public velmar::Behaviour {
public:
    static constexpr int kEasedFromAttempt = 2;  // hitCount at which the group is eased

protected:
    void start() override;
};

}  // namespace VelmarGame
