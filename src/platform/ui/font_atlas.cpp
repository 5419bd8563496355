// FontAtlas: shelf packing of glyph bitmaps; see font_atlas.h.
#include "platform/ui/font_atlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace velmar {

namespace {

std::uint64_t nextAtlasId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Rounds up, so 320 becomes 512; anything up to 1 gives 1.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

// A start that holds a line or two of text, wide enough for about sixteen glyphs a row
// so big sizes grow in height, not in both directions at once.
FontAtlas::FontAtlas(const FontFace& face, int pixelSize, int maxSide)
    : face_(&face),
      pixelSize_(std::max(1, pixelSize)),
      maxSide_(std::max(16, maxSide)),
      id_(nextAtlasId()),
      width_(std::min(maxSide_, std::max(128, powerOfTwoAtLeast(pixelSize_ * 16)))),
      height_(std::min(maxSide_, std::max(64, powerOfTwoAtLeast(pixelSize_ * 4)))),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

FontMetrics FontAtlas::metrics() const {
    const float s = face_->scaleFor(float(pixelSize_));
    const FontMetrics m = face_->metrics();
    return {m.ascent * s, m.descent * s, m.lineGap * s};
}

// Looks up in two steps, code point to glyph index, then index to entry, so code points that share
// a glyph share one bitmap. A miss rasterizes and packs the glyph. The returned reference lasts no
// longer than the next clear(), which a later miss may trigger.
const AtlasGlyph& FontAtlas::glyph(char32_t codepoint) {
    auto known = byCodepoint_.find(codepoint);
    const int index = known != byCodepoint_.end() ? known->second : face_->glyphFor(codepoint);
    if (known == byCodepoint_.end()) byCodepoint_.emplace(codepoint, index);
    if (auto it = byGlyph_.find(index); it != byGlyph_.end()) return it->second;

    const GlyphBitmap bitmap = face_->rasterize(index, float(pixelSize_));
    AtlasGlyph g;
    g.glyph = index;
    g.advance = float(face_->advance(index)) * face_->scaleFor(float(pixelSize_));
    g.offsetX = bitmap.offsetX;
    g.offsetY = bitmap.offsetY;
    // Empty bitmaps, and ones too large for the biggest atlas, take no room but are still cached
    // below with their advance.
    if (bitmap.width > 0) {
        int x = 0, y = 0;
        const bool fitsAtAll =
            bitmap.width + 2 * kPadding <= maxSide_ && bitmap.height + 2 * kPadding <= maxSide_;
        bool placed = fitsAtAll && place(bitmap.width, bitmap.height, x, y);
        // The atlas is full at its largest size. A glyph that could never fit skips this, since
        // clearing would throw away the others for nothing.
        if (!placed && fitsAtAll) {
            clear();  // the code points seen so far are forgotten with their glyphs
            // clear() dropped the mapping added above, so it is put back.
            byCodepoint_.emplace(codepoint, index);
            placed = place(bitmap.width, bitmap.height, x, y);
        }
        if (placed) {
            for (int row = 0; row < bitmap.height; ++row) {
                std::memcpy(&pixels_[static_cast<std::size_t>(y + row) * width_ + x],
                            &bitmap.pixels[static_cast<std::size_t>(row) * bitmap.width],
                            static_cast<std::size_t>(bitmap.width));
            }
            g.x = x;
            g.y = y;
            g.width = bitmap.width;
            g.height = bitmap.height;
            ++version_;
        }
    }
    return byGlyph_.emplace(index, g).first->second;
}

// Each glyph advances the shelf by its size plus one kPadding; the checks demand another kPadding
// so the right and bottom edges keep a gap too.
bool FontAtlas::place(int w, int h, int& x, int& y) {
    const int pw = w + kPadding, ph = h + kPadding;
    for (;;) {
        if (shelfX_ + pw + kPadding > width_) {  // open a new shelf below
            // Only the last shelf can still get taller, so its height is settled here, before the
            // next one starts beneath it.
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        if (shelfX_ + pw + kPadding <= width_ && shelfY_ + ph + kPadding <= height_) {
            x = shelfX_ + kPadding;
            y = shelfY_ + kPadding;
            shelfX_ += pw;
            shelfHeight_ = std::max(shelfHeight_, ph);
            return true;
        }
        if (!grow()) return false;
    }
}

bool FontAtlas::grow() {
    // Height doubles first, then width, in turn: 512x128 goes to 512x256, 512x512, then 1024x512,
    // each capped at maxSide_.
    const bool taller = height_ < width_ || width_ >= maxSide_;
    const int newWidth = taller ? width_ : std::min(maxSide_, width_ * 2);
    const int newHeight = taller ? std::min(maxSide_, height_ * 2) : height_;
    if (newWidth == width_ && newHeight == height_) return false;
    std::vector<std::uint8_t> bigger(
        static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight), 0);
    // A wider atlas has a longer row stride, so rows are copied one by one; glyphs keep their
    // pixel x and y.
    for (int row = 0; row < height_; ++row) {
        std::memcpy(&bigger[static_cast<std::size_t>(row) * newWidth],
                    &pixels_[static_cast<std::size_t>(row) * width_],
                    static_cast<std::size_t>(width_));
    }
    pixels_ = std::move(bigger);
    width_ = newWidth;
    height_ = newHeight;
    ++version_;
    return true;
}

// Keeps the grown size. generation_ changes only here, when placed glyphs are lost, while version_
// also counts added glyphs and growth.
void FontAtlas::clear() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    byCodepoint_.clear();
    byGlyph_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++generation_;
    ++version_;
}

}  // namespace velmar
