// UiBatch: a UiFrame turned into vertex lists the GPU draws in a few calls, in the
// frame's order (back to front). Each widget becomes triangles: an image the part its
// fill shows (ui_batch_fill.h), in its colour, masked by its sprite if it has one
// (ui_batch_sprites.h); a text one quad per glyph sampling a font atlas
// (text_layout.h). Consecutive triangles that sample the same texture share one draw
// command.
//
// Buttons are drawn with rounded corners: each vertex carries its place relative to
// the widget's centre, the widget's half size and a corner radius, and the fragment
// shader cuts the corners with a distance function (smooth over one pixel), so a
// partly filled button keeps the shape of the whole one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/ui_frame.h"

namespace velmar {

struct UiVertex {
    Vec2 position;  // window pixels, top-left origin
    Vec2 uv;        // glyphs: atlas texels; sprites: 0..1 over the sprite; else unused
    Color color;    // straight (not premultiplied) alpha
    Vec2 local;     // pixels from the widget's centre
    Vec2 halfSize;  // half the widget's size, pixels
    float radius;   // corner radius in pixels; negative: no shape cut
};

enum class UiTextureKind { None, Glyphs, Sprite };

struct UiTextureRef {  // what a draw command samples
    UiTextureKind kind = UiTextureKind::None;
    std::uint64_t id = 0;  // FontAtlas::id() or UiSprite::id
    friend bool operator==(const UiTextureRef&, const UiTextureRef&) = default;
};

struct UiDrawCommand {
    UiTextureRef texture;
    std::uint32_t first = 0;  // vertex index
    std::uint32_t count = 0;  // vertices, a multiple of three (triangles)
};

struct UiBatch {
    std::vector<UiVertex> vertices;
    std::vector<UiDrawCommand> commands;  // in drawing order

    void clear() {
        vertices.clear();
        commands.clear();
    }
};

// The corner radius a widget is drawn with: buttons get rounded corners in proportion
// to their smaller side (at most kMaxButtonRadius pixels), everything else none (-1).
float cornerRadius(const UiDrawItem& item);
inline constexpr float kMaxButtonRadius = 18.0f;

// Fills `out` with the frame's geometry. Starts a font cache frame and lays out every
// text, rasterising glyphs the atlases did not hold yet.
void buildUiBatch(const UiFrame& frame, FontCache& fonts, UiBatch& out);

}  // namespace velmar
