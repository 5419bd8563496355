// FontFace: one TrueType font file, read once, that the interface measures and
// rasterises its labels with. Measuring works in the font's own units so that a label
// can be tried at several sizes without drawing anything; glyph bitmaps are made for
// one pixel size at a time by the atlases (font_atlas.h).
//
// The game draws its interface in DejaVu Sans, looked for in the usual system font
// folders; a missing or broken file is a clear error, not a blank interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmar {

struct FontMetrics {    // vertical metrics; font units or pixels, as asked
    float ascent = 0;   // above the baseline, positive
    float descent = 0;  // below the baseline, negative
    float lineGap = 0;  // extra space between lines

    float lineHeight() const { return ascent - descent + lineGap; }  // baseline to baseline
};

struct GlyphBitmap {  // 8-bit coverage, rows top to bottom
    int width = 0;
    int height = 0;
    int offsetX = 0;  // left edge, from the pen position
    int offsetY = 0;  // top edge, from the baseline (negative: above it)
    std::vector<std::uint8_t> pixels;
};

class FontFace {  // see the top of the file
public:
    // The interface font on this system, or nothing when none of the usual places has it.
    static std::optional<std::string> findInterfaceFont();
    // Loads the interface font; throws std::runtime_error naming where it looked.
    static FontFace loadInterfaceFont();
    // Loads a TrueType file; throws std::runtime_error when it is missing or not a font.
    static FontFace loadFile(const std::string& path);

    FontFace(FontFace&&) noexcept;
    FontFace& operator=(FontFace&&) noexcept;
    ~FontFace();

    const std::string& path() const;  // where it was read from

    float scaleFor(float pixels) const;  // font units to pixels at a size of `pixels` per em
    FontMetrics metrics() const;         // in font units

    // The glyph drawn for a code point: its own, else the replacement character's, else
    // the font's "missing" box (glyph 0), so every code point draws something visible.
    int glyphFor(char32_t codepoint) const;
    bool hasGlyph(char32_t codepoint) const;  // the font has its own glyph for it
    int advance(int glyph) const;             // font units
    int kerning(int left, int right) const;   // font units, added between the pair

    // The coverage bitmap of a glyph at this pixel size (empty for blank glyphs).
    GlyphBitmap rasterize(int glyph, float pixels) const;

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmar
