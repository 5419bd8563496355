// Text layout: where each glyph of a label goes inside its rectangle, in window pixels.
//
// Lines break at explicit "\n" and wrap at spaces (the spaces at a wrap are not drawn).
// The Text component's alignments place the lines: left/center/right per line,
// top/middle/bottom for the block, each line's width measured with kerning.
//
// Text that does not fit its rectangle (a word wider than it, or more lines than it is
// tall) is drawn smaller, in steps, down to kMinShrink of its size (never below a
// readable kMinReadablePixels unless it was asked smaller): a label then stays whole
// and never spills onto its neighbours. What still does not fit at that size is cut at
// the rectangle, keeping the beginning of the text, which says the most: such a line
// starts at the left edge whatever its alignment, and such a block keeps the lines that
// fit wholly from the first one on (a single line taller than the rectangle is cut).
// No glyph is ever drawn outside the rectangle; quads crossing its edge are trimmed
// along with their atlas coordinates.
//
// Sizes up to 64 pixels are drawn at a whole pixel size, matching their atlas texel for
// texel, with glyphs on whole pixels; larger ones are scaled slightly from their bucket
// (font_cache.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_frame.h"
#include "platform/ui/ui_rect.h"

namespace velmar {

struct TextBlock {          // what to lay out
    std::string_view text;  // UTF-8; broken bytes draw as U+FFFD
    UiRect rect;            // window pixels, top-left origin
    float fontPixels = 0;   // pixels per em
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;

    static TextBlock of(const UiDrawItem& item);  // a Text item of the frame
};

struct GlyphQuad {  // one glyph, drawn by sampling its atlas
    UiRect rect;    // window pixels, inside the block's rectangle
    Vec2 texelMin;  // atlas texel corner at rect.min
    Vec2 texelMax;  // atlas texel corner at rect.max
};

struct TextLayout {
    std::uint64_t atlasId = 0;          // the atlas the quads sample (FontCache::findAtlas)
    std::uint64_t atlasGeneration = 0;  // its generation when the quads were made
    float pixels = 0;                   // the size drawn, after any shrinking
    int lineCount = 0;                  // lines after wrapping, drawn or not
    bool cut = false;                   // some of the text is cut off by the rectangle
    std::vector<GlyphQuad> quads;
};

inline constexpr float kMinShrink = 0.6f;           // smallest fraction of the asked size
inline constexpr float kMinReadablePixels = 10.0f;  // shrinking stops here

// Lays the block out, rasterising the glyphs it needs into the font cache's atlases.
TextLayout layoutText(FontCache& fonts, const TextBlock& block);

}  // namespace velmar
