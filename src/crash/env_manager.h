// EnvManager: an environment (a scenery set) with several variants as children, such
// as a countryside in summer and in autumn; it shows one of them when it is created.
//
// Which one follows the chosen level, so every variant of every environment is seen:
// the crash scene cycles through its environments level by level (level n shows
// environment n modulo their number), and each time round the next variant is taken —
// variant (level / environments) modulo the variants. With five environments of two
// variants, levels 0-4 show the first variants and levels 5-9 the second. An
// environment with one variant, or outside a holder of environments, always shows its
// first child. The other variants keep the state the scene gave them.
#pragma once

#include "platform/core/component.h"

namespace VelmarGame {

class EnvManager : public velmar::Behaviour {
public:
    // The variant shown for `level` among `environments` environments of `variants`
    // variants each.
    static int variantFor(int level, int environments, int variants);

protected:
    void awake() override;
};

}  // namespace VelmarGame
