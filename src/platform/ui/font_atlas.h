// FontAtlas: the glyphs of one font at one pixel size, packed into a single-channel
// coverage image that the renderer keeps as a texture. Glyphs are rasterised the first
// time a label needs them, so the atlas holds only what the game has shown.
//
// Glyph places are texel positions, and they stay valid while the atlas grows (the old
// image is copied into the top-left of the bigger one). When the atlas is at its
// largest and full, it is cleared and starts over; generation() grows then, and
// texel places handed out before are void.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ui/font_face.h"

namespace velmar {

struct AtlasGlyph {     // one glyph placed in the atlas
    int glyph = 0;      // index in the font
    float advance = 0;  // pixels, pen movement after it
    int x = 0;          // texel column of its bitmap's left edge
    int y = 0;          // texel row of its bitmap's top edge
    int width = 0;      // 0 for blank glyphs (a space) or one too big for the atlas
    int height = 0;
    int offsetX = 0;  // bitmap left edge from the pen position, pixels
    int offsetY = 0;  // bitmap top edge from the baseline, pixels (negative: above)
};

class FontAtlas {  // see the top of the file
public:
    static constexpr int kMaxSide = 2048;  // every OpenGL ES 3 device takes this size
    static constexpr int kPadding = 1;     // blank texels around each glyph (filtering)

    FontAtlas(const FontFace& face, int pixelSize, int maxSide = kMaxSide);

    int pixelSize() const { return pixelSize_; }  // pixels per em
    std::uint64_t id() const { return id_; }      // unique in the process, for textures
    FontMetrics metrics() const;                  // in pixels

    // The glyph for a code point (see FontFace::glyphFor), rasterised on first use. The
    // reference holds until the next call.
    const AtlasGlyph& glyph(char32_t codepoint);

    int width() const { return width_; }                                 // texels
    int height() const { return height_; }                               // texels
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // row-major coverage
    std::uint64_t version() const { return version_; }        // grows whenever pixels change
    std::uint64_t generation() const { return generation_; }  // grows when cleared
    std::size_t glyphCount() const { return byGlyph_.size(); }

private:
    bool place(int w, int h, int& x, int& y);  // shelf packing; false when full
    bool grow();                               // doubles a side; false at the largest size
    void clear();

    const FontFace* face_;
    int pixelSize_;
    int maxSide_;
    std::uint64_t id_;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    std::uint64_t generation_ = 0;
    int shelfY_ = 0;                                 // top of the open shelf
    int shelfHeight_ = 0;                            // tallest glyph on it
    int shelfX_ = 0;                                 // next free column on it
    std::unordered_map<char32_t, int> byCodepoint_;  // -> glyph index
    std::unordered_map<int, AtlasGlyph> byGlyph_;
};

}  // namespace velmar
