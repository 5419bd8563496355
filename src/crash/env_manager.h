// EnvManager: an environment with several variants as children; the first is shown.
#pragma once

#include "platform/core/component.h"

namespace VelmarGame {

class EnvManager : public velmar::Behaviour {
protected:
    void awake() override;
};

}  // namespace VelmarGame
