// Shared by the interface drawing tests: one font cache for the whole program (the
// font file is read once) and geometry checks on triangle lists and glyph quads.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_rect.h"

namespace velmar::test {

inline FontCache& sharedFonts() {
    static FontCache fonts(FontFace::loadInterfaceFont());
    return fonts;
}

// Whether a point lies inside any of the triangles (three corners each).
inline bool covered(const std::vector<Vec2>& triangles, Vec2 p) {
    auto cross = [](Vec2 a, Vec2 b, Vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const float d1 = cross(triangles[i], triangles[i + 1], p);
        const float d2 = cross(triangles[i + 1], triangles[i + 2], p);
        const float d3 = cross(triangles[i + 2], triangles[i], p);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive)) return true;
    }
    return false;
}

// The smallest rectangle holding every quad (an empty rect when there are none).
inline UiRect inkBounds(const TextLayout& layout) {
    if (layout.quads.empty()) return {};
    Vec2 lo = layout.quads.front().rect.min, hi = layout.quads.front().rect.max();
    for (const GlyphQuad& q : layout.quads) {
        lo = glm::min(lo, q.rect.min);
        hi = glm::max(hi, q.rect.max());
    }
    return {lo, hi - lo};
}

inline bool inside(const UiRect& inner, const UiRect& outer) {
    constexpr float kEps = 1e-3f;
    return inner.min.x >= outer.min.x - kEps && inner.min.y >= outer.min.y - kEps &&
           inner.max().x <= outer.max().x + kEps && inner.max().y <= outer.max().y + kEps;
}

}  // namespace velmar::test
