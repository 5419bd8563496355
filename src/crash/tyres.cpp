// The number of wheels spun follows the object's children, so a level can keep spare
// entries in the list. A list shorter than the children, or an entry whose wheel is
// gone, is skipped rather than read past its end.
#include "crash/tyres.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace VelmarGame {

void Tyres::reflect(velmar::TypeBuilder<Tyres>& t) {
    t.field("tyres", &Tyres::tyres);
}

void Tyres::update() {
    const float degrees = kDegreesPerSecond * time().deltaTime();
    const std::size_t count = std::min(gameObject().childCount(), tyres.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (velmar::GameObject* wheel = tyres[i].get()) {
            wheel->transform().rotate(velmar::Vec3(1, 0, 0), degrees, velmar::Space::Self);
        }
    }
}

}  // namespace VelmarGame
