// Text layout: wrapping, shrinking to fit, alignment and clipping; see text_layout.h.
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/ui/font_utf8.h"

namespace velmar {

namespace {

constexpr char32_t kNewline = U'\n';
constexpr float kSlack = 0.5f;  // pixels a measured width may exceed its room (rounding)
constexpr float kShrinkStep = 0.92f;
constexpr float kWholePixelSizes = 64.5f;  // up to here text draws at whole pixel sizes

struct Run {  // the drawable characters of the text, with their glyphs
    std::vector<char32_t> codepoints;
    std::vector<int> glyphs;
};

// Tabs are spaces; other control characters and carriage returns draw nothing.
Run readRun(const FontFace& face, std::string_view text) {
    Run run;
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\t') c = U' ';
        if (c != kNewline && (c < 0x20 || c == 0x7F)) continue;
        run.codepoints.push_back(c);
        run.glyphs.push_back(c == kNewline ? 0 : face.glyphFor(c));
    }
    return run;
}

struct Line {
    std::size_t begin = 0;  // code point range in the run, without wrap spaces
    std::size_t end = 0;
    float width = 0;  // font units
};

class Wrapper {
public:
    Wrapper(const FontFace& face, const Run& run) : face_(face), run_(run) {}

    // Greedy wrapping of every paragraph into lines at most `room` font units wide; a
    // word wider than that gets a line of its own.
    std::vector<Line> wrap(float room) const {
        std::vector<Line> lines;
        std::size_t start = 0;
        const std::size_t n = run_.codepoints.size();
        while (start <= n) {
            std::size_t stop = start;
            while (stop < n && run_.codepoints[stop] != kNewline) ++stop;
            wrapParagraph(start, stop, room, lines);
            start = stop + 1;
        }
        return lines;
    }

private:
    float width(std::size_t begin, std::size_t end) const {
        float w = 0;
        for (std::size_t i = begin; i < end; ++i) {
            w += float(face_.advance(run_.glyphs[i]));
            if (i + 1 < end) w += float(face_.kerning(run_.glyphs[i], run_.glyphs[i + 1]));
        }
        return w;
    }
    bool isSpace(std::size_t i) const { return run_.codepoints[i] == U' '; }

    void wrapParagraph(std::size_t begin, std::size_t end, float room,
                       std::vector<Line>& lines) const {
        Line line{begin, begin, 0};
        std::size_t i = begin;
        // Leading spaces of a paragraph are kept: someone indented it on purpose.
        while (i < end) {
            std::size_t wordStart = i;
            while (wordStart < end && isSpace(wordStart)) ++wordStart;
            std::size_t wordEnd = wordStart;
            while (wordEnd < end && !isSpace(wordEnd)) ++wordEnd;
            const float together = width(line.begin, wordEnd);
            if (line.end == line.begin || together <= room || wordStart == wordEnd) {
                line.end = wordEnd;
                line.width = together;
            } else {
                lines.push_back(line);
                line = {wordStart, wordEnd, width(wordStart, wordEnd)};
            }
            i = wordEnd;
        }
        // Spaces at the end of a line take no room in its alignment.
        while (line.end > line.begin && isSpace(line.end - 1)) --line.end;
        line.width = width(line.begin, line.end);
        lines.push_back(line);
    }

    const FontFace& face_;
    const Run& run_;
};

struct Fit {
    float pixels = 0;
    std::vector<Line> lines;
    bool fits = false;
};

float blockHeight(const FontMetrics& m, std::size_t lines) {  // font units
    return lines == 0 ? 0 : float(lines - 1) * m.lineHeight() + (m.ascent - m.descent);
}

Fit fitAt(const FontFace& face, const Wrapper& wrapper, const UiRect& rect, float pixels) {
    const float scale = face.scaleFor(pixels);
    Fit fit{pixels, wrapper.wrap((rect.size.x + kSlack) / scale), false};
    float widest = 0;
    for (const Line& l : fit.lines) widest = std::max(widest, l.width);
    fit.fits = widest * scale <= rect.size.x + kSlack &&
               blockHeight(face.metrics(), fit.lines.size()) * scale <= rect.size.y + kSlack;
    return fit;
}

float drawnSize(float pixels) {
    return pixels <= kWholePixelSizes ? float(FontCache::bucketFor(pixels)) : pixels;
}

float smallerSize(float pixels) {
    const float next = pixels * kShrinkStep;
    return next <= kWholePixelSizes ? std::min(std::floor(next), pixels - 1) : next;
}

// The largest size from the asked one down to the shrink limit at which it all fits.
Fit chooseSize(const FontFace& face, const Wrapper& wrapper, const TextBlock& block) {
    const float asked = drawnSize(std::max(block.fontPixels, float(FontCache::kMinPixels)));
    float limit = std::min(asked, std::max(asked * kMinShrink, kMinReadablePixels));
    if (limit <= kWholePixelSizes) limit = std::ceil(limit);
    Fit fit = fitAt(face, wrapper, block.rect, asked);
    while (!fit.fits && fit.pixels > limit) {
        fit = fitAt(face, wrapper, block.rect, std::max(limit, smallerSize(fit.pixels)));
    }
    return fit;
}

bool inside(const UiRect& r, const UiRect& clip) {
    return r.min.x >= clip.min.x && r.min.y >= clip.min.y && r.max().x <= clip.max().x &&
           r.max().y <= clip.max().y;
}

// The quad trimmed to the rectangle, with its atlas corners moved in proportion.
bool clipQuad(GlyphQuad& q, const UiRect& clip) {
    const Vec2 lo = glm::max(q.rect.min, clip.min);
    const Vec2 hi = glm::min(q.rect.max(), clip.max());
    if (hi.x <= lo.x || hi.y <= lo.y) return false;
    const Vec2 texelsPerPixel = (q.texelMax - q.texelMin) / q.rect.size;
    const Vec2 newMin = q.texelMin + (lo - q.rect.min) * texelsPerPixel;
    const Vec2 newMax = q.texelMin + (hi - q.rect.min) * texelsPerPixel;
    q = {UiRect{lo, hi - lo}, newMin, newMax};
    return true;
}

class Placer {
public:
    Placer(FontCache& fonts, const Run& run, const TextBlock& block, const Fit& fit)
        : run_(run),
          block_(block),
          fit_(fit),
          face_(fonts.face()),
          atlas_(fonts.atlas(FontCache::bucketFor(fit.pixels))),
          scale_(face_.scaleFor(fit.pixels)),
          bitmapScale_(fit.pixels / float(atlas_.pixelSize())) {}

    TextLayout place() {
        TextLayout out;
        out.atlasId = atlas_.id();
        out.atlasGeneration = atlas_.generation();
        out.pixels = fit_.pixels;
        out.lineCount = static_cast<int>(fit_.lines.size());
        out.cut = !fit_.fits;
        const FontMetrics m = face_.metrics();
        const std::size_t shown = linesShown(m);
        const float height = blockHeight(m, shown) * scale_;
        float top = block_.rect.min.y;
        if (shown == fit_.lines.size())
            top += alignOffset(block_.rect.size.y - height, block_.vertical);
        for (std::size_t i = 0; i < shown; ++i) {
            const float baseline =
                std::round(top + (m.ascent + float(i) * m.lineHeight()) * scale_);
            placeLine(fit_.lines[i], baseline, out);
        }
        return out;
    }

private:
    std::size_t linesShown(const FontMetrics& m) const {
        std::size_t shown = fit_.lines.size();
        while (shown > 1 && blockHeight(m, shown) * scale_ > block_.rect.size.y + kSlack) --shown;
        return shown;
    }

    template <class Align>
    static float alignOffset(float room, Align align) {
        const int where = static_cast<int>(align);  // start, middle, end in both enums
        return room * 0.5f * float(where);
    }

    void placeLine(const Line& line, float baseline, TextLayout& out) {
        const float width = line.width * scale_;
        const float room = block_.rect.size.x - width;
        float pen = block_.rect.min.x;
        if (room >= -kSlack) pen += alignOffset(std::max(room, 0.0f), block_.horizontal);
        pen = std::round(pen);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const AtlasGlyph g = atlas_.glyph(run_.codepoints[i]);
            if (g.width > 0) {
                GlyphQuad q;
                q.rect.min = {std::round(pen + float(g.offsetX) * bitmapScale_),
                              baseline + float(g.offsetY) * bitmapScale_};
                q.rect.size = Vec2{float(g.width), float(g.height)} * bitmapScale_;
                q.texelMin = {float(g.x), float(g.y)};
                q.texelMax = {float(g.x + g.width), float(g.y + g.height)};
                // A glyph wholly inside is kept exactly: clipping it anyway would
                // round its corners and call a label cut that is whole.
                if (inside(q.rect, block_.rect)) {
                    out.quads.push_back(q);
                } else {
                    out.cut = true;
                    if (clipQuad(q, block_.rect)) out.quads.push_back(q);
                }
            }
            pen += float(face_.advance(run_.glyphs[i])) * scale_;
            if (i + 1 < line.end) {
                pen += float(face_.kerning(run_.glyphs[i], run_.glyphs[i + 1])) * scale_;
            }
        }
    }

    const Run& run_;
    const TextBlock& block_;
    const Fit& fit_;
    const FontFace& face_;
    FontAtlas& atlas_;
    float scale_;        // font units to pixels at the drawn size
    float bitmapScale_;  // drawn size over the atlas size (1 up to 64 pixels)
};

bool drawable(const TextBlock& b) {
    return !b.text.empty() && b.rect.size.x > 0 && b.rect.size.y > 0 &&
           std::isfinite(b.fontPixels) && b.fontPixels > 0;
}

}  // namespace

TextBlock TextBlock::of(const UiDrawItem& item) {
    return {item.text, item.rect, item.fontPixels, item.horizontalAlign, item.verticalAlign};
}

TextLayout layoutText(FontCache& fonts, const TextBlock& block) {
    if (!drawable(block)) return {};
    const Run run = readRun(fonts.face(), block.text);
    const Wrapper wrapper(fonts.face(), run);
    const Fit fit = chooseSize(fonts.face(), wrapper, block);
    // Placing may fill the atlas and clear it, voiding this label's first glyphs; the
    // second try starts from an atlas holding this label alone.
    TextLayout out = Placer(fonts, run, block, fit).place();
    FontAtlas* atlas = fonts.findAtlas(out.atlasId);
    if (atlas && atlas->generation() != out.atlasGeneration) {
        out = Placer(fonts, run, block, fit).place();
    }
    return out;
}

}  // namespace velmar
