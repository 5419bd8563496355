// UiRect: an axis-aligned rectangle of the interface. Layout works in canvas reference
// units with y up (min is the bottom-left corner); rectangles on the screen are in
// pixels with the origin at the top-left of the window and y down, the way pointer and
// touch positions arrive, so a pointer position can be tested against them directly.
#pragma once

#include "platform/core/math.h"

namespace velmar {

struct UiRect {
    Vec2 min{0, 0};   // bottom-left in layout space, top-left on the screen
    Vec2 size{0, 0};  // never negative

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Half-open, so two rectangles that share an edge never both hold a point on it.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x < min.x + size.x && p.y >= min.y && p.y < min.y + size.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace velmar
