// SplitEnemy: an enemy that is already in pieces when the level starts. Its pieces are
// tumbled and pushed apart, and the whole object vanishes a few seconds later.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace VelmarGame {

class SplitEnemy : public velmar::Behaviour {
public:
    static constexpr double kHideAfterSeconds = 3.0;  // real time, so slow motion does not hold it

    velmar::Handle<velmar::GameObject> parts;  // its children are the pieces

    static void reflect(velmar::TypeBuilder<SplitEnemy>& t);  // parts

protected:
    void start() override;

private:
    void scatter(velmar::GameObject& piece);
    velmar::Sequence HideDeadEnemy();  // waits, then deactivates the enemy
};

}  // namespace VelmarGame
