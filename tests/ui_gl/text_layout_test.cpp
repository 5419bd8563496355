// Text layout: wrapping, alignment, shrinking, clipping and odd input.
#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "ui_gl/ui_draw_test_support.h"

namespace velmar {
namespace {

using test::inkBounds;
using test::inside;
using test::sharedFonts;

// Placed away from the origin so that a layout which forgot to add the rectangle's corner would
// fail. Its edges are 100 and 400 across, 50 and 170 down.
constexpr UiRect kBox{{100, 50}, {300, 120}};

TextLayout lay(std::string text, UiRect rect = kBox, float pixels = 24,
               HorizontalAlign h = HorizontalAlign::Left, VerticalAlign v = VerticalAlign::Top) {
    // Each call overwrites this buffer, so just one text can be viewed at a time; the tests
    // compare the returned quads, not the text.
    static std::string keep;  // TextBlock views the text
    keep = std::move(text);
    return layoutText(sharedFonts(), {keep, rect, pixels, h, v});
}

TEST(TextLayout, WrapsAtSpacesAndBreaksAtNewlines) {
    // The rectangles are 400 high, so width and newlines alone decide the line count. Two newlines
    // in a row make three lines, the middle one without ink.
    const struct {
        const char* name;
        const char* text;
        float width;
        int lines;
    } cases[] = {
        {"fits on one line", "Next car", 300, 1},
        {"wraps at spaces", "one two three four five six", 120, 3},
        {"explicit newline", "Score\n120", 300, 2},
        {"empty line kept", "a\n\nb", 300, 3},
        {"spaces at the wrap are not a line", "word                word", 90, 2},
    };
    for (const auto& c : cases) {
        const UiRect rect{{10, 10}, {c.width, 400}};
        const TextLayout layout = lay(c.text, rect);
        EXPECT_EQ(layout.lineCount, c.lines) << c.name;
        EXPECT_FALSE(layout.cut) << c.name;
        // Belongs to the line count: a layout that shrank the text could fit more words on a line
        // and reach a different number.
        EXPECT_EQ(layout.pixels, 24) << c.name << ": shrank although it fits";
        EXPECT_TRUE(inside(inkBounds(layout), rect)) << c.name;
    }
    // Wrapped lines stack downward, one line height apart.
    const TextLayout two = lay("Score\n120");
    // Start values beyond any real position, so the first quad replaces both.
    float firstTop = 1e9f, lastBottom = -1e9f;
    for (const GlyphQuad& q : two.quads) {
        firstTop = std::min(firstTop, q.rect.min.y);
        lastBottom = std::max(lastBottom, q.rect.max().y);
    }
    // The ink of one line at 24 pixels is roughly that high at most; a span above 36 needs a
    // second line below it.
    EXPECT_GT(lastBottom - firstTop, 24 * 1.5f) << "the second line did not go below the first";
}

TEST(TextLayout, AlignsLinesAndBlocksInsideTheRectangle) {
    const struct {
        HorizontalAlign h;
        VerticalAlign v;
        float left, right, top, bottom;  // expected ink margin to each side, -1: do not care
    } cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, -1, 0, -1},
        {HorizontalAlign::Right, VerticalAlign::Bottom, -1, 0, -1, 0},
        {HorizontalAlign::Center, VerticalAlign::Middle, -2, -2, -2, -2},  // -2: equal margins
    };
    for (const auto& c : cases) {
        const TextLayout layout = lay("Wrecked", kBox, 24, c.h, c.v);
        const UiRect ink = inkBounds(layout);
        ASSERT_FALSE(layout.quads.empty());
        // Measured from the visible glyphs and not from the line box, which is why the tolerances
        // below are not zero.
        const float left = ink.min.x - kBox.min.x, right = kBox.max().x - ink.max().x;
        const float top = ink.min.y - kBox.min.y, bottom = kBox.max().y - ink.max().y;
        const std::string where = "h" + std::to_string(int(c.h)) + " v" + std::to_string(int(c.v));
        // Glyph bearings and the font's ascent leave a few pixels between box and ink.
        if (c.left >= 0) {
            EXPECT_NEAR(left, c.left, 4) << where;
        }
        if (c.right >= 0) {
            EXPECT_NEAR(right, c.right, 4) << where;
        }
        if (c.top >= 0) {
            EXPECT_NEAR(top, c.top, 8) << where;
        }
        if (c.bottom >= 0) {
            EXPECT_NEAR(bottom, c.bottom, 8) << where;
        }
        // Margins that differ by up to 3 pixels mean the ink is at most 1.5 off centre. Vertically
        // the limit is 6, since the word has no descenders and its ink sits unevenly in the line.
        if (c.left == -2) {
            EXPECT_NEAR(left, right, 3) << where;
        }
        if (c.top == -2) {
            EXPECT_NEAR(top, bottom, 6) << where;
        }
    }
}

TEST(TextLayout, TextThatDoesNotFitShrinksThenIsCutInsideTheRectangle) {
    // A word a little too wide: smaller, whole, not cut.
    const UiRect narrow{{0, 0}, {120, 60}};
    const TextLayout shrunk = lay("Wreckage!", narrow, 28);
    EXPECT_LT(shrunk.pixels, 28);
    EXPECT_GE(shrunk.pixels, 28 * kMinShrink);
    EXPECT_FALSE(shrunk.cut);
    EXPECT_TRUE(inside(inkBounds(shrunk), narrow));

    // Labels that fit, at fractional places and at sizes drawn scaled from their atlas,
    // are whole: nothing of them is cut.
    for (const auto& [text, rect, pixels] :
         {std::tuple{"1", UiRect{{195, 301.5f}, {270, 171}}, 78.0f},
          std::tuple{"Jump the gaps, land the flips", UiRect{{548, 654}, {310, 24}}, 16.0f}}) {
        const TextLayout whole =
            lay(text, rect, pixels, HorizontalAlign::Center, VerticalAlign::Middle);
        EXPECT_FALSE(whole.cut) << text;
        EXPECT_TRUE(inside(inkBounds(whole), rect)) << text;
    }

    // A word far too wide: smallest allowed size, cut at the right edge, its start kept
    // at the left edge although centred.
    const TextLayout cut = lay("Supercalifragilistic", narrow, 28, HorizontalAlign::Center);
    EXPECT_FLOAT_EQ(cut.pixels, std::ceil(28 * kMinShrink));
    EXPECT_TRUE(cut.cut);
    EXPECT_TRUE(inside(inkBounds(cut), narrow));
    EXPECT_LT(inkBounds(cut).min.x, narrow.min.x + 4);
    EXPECT_GT(inkBounds(cut).max().x, narrow.max().x - 2) << "did not use the room it had";

    // More lines than the rectangle holds: only whole lines, from the first one.
    const UiRect low{{0, 0}, {400, 40}};
    const TextLayout lines =
        lay("first\nsecond\nthird\nfourth", low, 20, HorizontalAlign::Left, VerticalAlign::Bottom);
    EXPECT_TRUE(lines.cut);
    EXPECT_TRUE(inside(inkBounds(lines), low));
    const TextLayout first = lay("first", low, lines.pixels);
    ASSERT_FALSE(first.quads.empty());
    EXPECT_EQ(lines.quads.front().rect, first.quads.front().rect) << "the first line is not shown";

    // A rectangle lower than one line: the line is trimmed, nothing drawn outside.
    const UiRect sliver{{5, 5}, {200, 6}};
    const TextLayout trimmed = lay("Hello", sliver, 24);
    EXPECT_TRUE(trimmed.cut);
    EXPECT_FALSE(trimmed.quads.empty());
    EXPECT_TRUE(inside(inkBounds(trimmed), sliver));
}

TEST(TextLayout, SmallTextSitsOnWholePixelsAndOddInputDrawsSafely) {
    // The loop keeps the whole temporary layout alive, although it only names its quads.
    for (const GlyphQuad& q : lay("Pixel perfect", kBox, 17.3f).quads) {
        EXPECT_EQ(q.rect.min.x, std::round(q.rect.min.x));
        EXPECT_EQ(q.rect.min.y, std::round(q.rect.min.y));
        // Equal sizes in pixels and texels mean the glyph is copied without scaling, which
        // together with the whole-pixel corners keeps small text sharp.
        EXPECT_EQ(q.rect.size, q.texelMax - q.texelMin) << "not drawn texel for texel";
    }

    // Five bytes but four characters, so counting bytes would give one quad too many.
    EXPECT_EQ(lay("caf\xC3\xA9").quads.size(), 4u) << "é is one glyph";
    const TextLayout broken =
        lay("a\xFF"
            "b");
    const TextLayout replaced =
        lay("a\xEF\xBF\xBD"
            "b");  // U+FFFD written out
    // Must stop the test on failure, because the lines below index the second quad.
    ASSERT_EQ(broken.quads.size(), 3u);
    // The same place and the same texels: an invalid byte is laid out just as if the replacement
    // character had been typed.
    EXPECT_EQ(broken.quads[1].rect, replaced.quads[1].rect);
    EXPECT_EQ(broken.quads[1].texelMin, replaced.quads[1].texelMin);

    // Input with nothing to draw gives an empty list of quads: no text, no width, a size that is
    // not a number, or whitespace alone.
    EXPECT_TRUE(lay("").quads.empty());
    EXPECT_TRUE(lay("zero", UiRect{{0, 0}, {0, 50}}).quads.empty());
    EXPECT_TRUE(lay("nan", kBox, std::nanf("")).quads.empty());
    EXPECT_TRUE(lay("   \t\r").quads.empty()) << "blank text has no ink";
}

}  // namespace
}  // namespace velmar
