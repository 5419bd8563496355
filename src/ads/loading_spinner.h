// LoadingSpinner: turns the ring of a loading overlay. The ring is a radially filled
// image: in the first half of each turn its arc grows clockwise from the top to the whole
// ring, in the second half its tail follows round until the arc is gone. It runs on real
// time, since the overlay shows while the game may be paused or slowed.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarPkg {

class LoadingSpinner : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<LoadingSpinner>& t);  // scene fields

    float secondsPerTurn = 1.2f;

    // The ring at `seconds` of real time: its fill and whether it fills clockwise.
    struct Arc {
        float fill;
        bool clockwise;
    };
    static Arc arcAt(double seconds, float secondsPerTurn);

protected:
    void update() override;
};

}  // namespace VelmarPkg
