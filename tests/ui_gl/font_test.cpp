// UTF-8 decoding, the font file, glyph atlases and size buckets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/font_atlas.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/font_face.h"
#include "platform/ui/font_utf8.h"
#include "ui_gl/ui_draw_test_support.h"

namespace velmar {
namespace {

using Codepoints = std::vector<char32_t>;
// One R stands for a whole broken sequence, however many bytes it had: C0 AF must give a single R,
// not two.
constexpr char32_t R = kReplacementCharacter;

struct Utf8Case {
    const char* name;
    std::string bytes;
    Codepoints expected;
};

TEST(Utf8, DecodesWellFormedTextAndReplacesEachBrokenSequenceOnce) {
    // A hex escape takes in all hex digits that follow it, so a literal that goes on with 5, A or
    // b is split in two. The x after \x80 is no hex digit and needs no split.
    const Utf8Case cases[] = {
        {"ascii", "Go!", {U'G', U'o', U'!'}},
        {"two bytes", "caf\xC3\xA9", {U'c', U'a', U'f', U'\u00E9'}},
        {"three bytes",
         "\xE2\x82\xAC"
         "5",
         {U'\u20AC', U'5'}},
        {"four bytes", "\xF0\x9F\x9A\x97", {U'\U0001F697'}},
        {"byte that never occurs",
         "a\xFF"
         "b",
         {U'a', R, U'b'}},
        {"stray continuation", "\x80x", {R, U'x'}},
        {"cut off by the end", "ok\xE2\x82", {U'o', U'k', R}},
        {"cut off by a plain byte",
         "\xC3"
         "A",
         {R, U'A'}},
        {"overlong slash", "\xC0\xAF", {R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R}},
        {"surrogate", "\xED\xA0\x80", {R}},
        {"above the last code point", "\xF4\x90\x80\x80", {R}},
        {"empty", "", {}},
    };
    // Whole lists are compared, so a surplus replacement fails as well as a wrong code point.
    // Worked case: E2 82 AC carries the bits 2, 02 and 2C, and 0x2000 + 0x80 + 0x2C is U+20AC.
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.name;
    }
}

TEST(FontFace, FindsTheInterfaceFontAndRefusesMissingOrBrokenFiles) {
    ASSERT_TRUE(FontFace::findInterfaceFont().has_value())
        << "the DejaVu fonts must be installed for the interface";

    const std::string missing = (std::filesystem::path(::testing::TempDir()) / "none.ttf").string();
    // EXPECT_THROW could not look at the message, which has to name the path that failed. FAIL
    // returns from the test if loadFile comes back without throwing.
    try {
        FontFace::loadFile(missing);
        FAIL() << "a missing font file loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }

    const auto notAFont = std::filesystem::path(::testing::TempDir()) / "not_a_font.ttf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile opens it.
    std::ofstream(notAFont) << "this is a text file, long enough to be read as a header";
    EXPECT_THROW(FontFace::loadFile(notAFont.string()), std::runtime_error);
}

TEST(FontFace, MissingCodePointsDrawTheReplacementGlyphAndPairsKern) {
    const FontFace& face = test::sharedFonts().face();
    constexpr char32_t kUnassigned = 0x10FFFD;  // private use: no font draws it by default
    // Both preconditions must hold or the comparison below says nothing: the face lacks the first
    // code point and really has the replacement glyph.
    ASSERT_FALSE(face.hasGlyph(kUnassigned));
    ASSERT_TRUE(face.hasGlyph(kReplacementCharacter));
    EXPECT_EQ(face.glyphFor(kUnassigned), face.glyphFor(kReplacementCharacter));
    // Glyph 0 is the font format's own missing-glyph entry. Without this check two failed lookups
    // would both give 0 and pass as equal.
    EXPECT_NE(face.glyphFor(kUnassigned), 0);
    EXPECT_NE(face.glyphFor(U'e'), face.glyphFor(U'\u00E9'));

    // "AV" is a textbook kerning pair: the V tucks under the A.
    EXPECT_LT(face.kerning(face.glyphFor(U'A'), face.glyphFor(U'V')), 0);
    // A pair that needs no adjustment, so a kerning function that returned a negative number for
    // all pairs would fail.
    EXPECT_EQ(face.kerning(face.glyphFor(U'o'), face.glyphFor(U'o')), 0);
}

// The coverage of the atlas inside a glyph's box, summed.
int inkOf(const FontAtlas& atlas, const AtlasGlyph& g) {
    int sum = 0;
    for (int y = g.y; y < g.y + g.height; ++y) {
        for (int x = g.x; x < g.x + g.width; ++x) {
            // Rows are found with the atlas's present width. After the atlas has grown, an old box
            // gives the same sum only if the pixels were moved to the new row length.
            sum += atlas.pixels()[static_cast<std::size_t>(y) * atlas.width() + x];
        }
    }
    return sum;
}

TEST(FontAtlas, RasterisesEachGlyphOnceAndKeepsItsPlaceWhileGrowing) {
    const FontFace& face = test::sharedFonts().face();
    FontAtlas atlas(face, 64, 1024);
    // Kept as a copy, so the place from before the growth can be compared with the one reported
    // afterwards.
    const AtlasGlyph w = atlas.glyph(U'W');
    // An empty box would have a sum of 0 before and after, and the final comparison would pass
    // without testing anything.
    ASSERT_GT(w.width, 0);
    const int wInk = inkOf(atlas, w);
    EXPECT_GT(wInk, 0);
    const std::uint64_t version = atlas.version();
    atlas.glyph(U'W');
    EXPECT_EQ(atlas.version(), version) << "a known glyph was rasterised again";
    EXPECT_EQ(atlas.glyph(U' ').width, 0) << "a space needs no room";
    EXPECT_GT(atlas.glyph(U' ').advance, 0);

    const int startArea = atlas.width() * atlas.height();
    // U+0021 to U+017F is 351 code points, W among them, which is enough to outgrow the starting
    // area.
    for (char32_t c = U'!'; c <= U'\u017F'; ++c) atlas.glyph(c);  // Latin, 350 glyphs
    EXPECT_GT(atlas.width() * atlas.height(), startArea) << "the atlas never grew";
    // Generation 0 shows that the atlas made room by growing. A restart would be free to put W
    // elsewhere, and the position checks below would not apply.
    EXPECT_EQ(atlas.generation(), 0u);
    const AtlasGlyph again = atlas.glyph(U'W');
    EXPECT_EQ(again.x, w.x);
    EXPECT_EQ(again.y, w.y);
    EXPECT_EQ(inkOf(atlas, again), wInk) << "growing moved or lost the glyph's pixels";
}

TEST(FontAtlas, AFullAtlasStartsOverAndStillPlacesTheNewGlyph) {
    const FontFace& face = test::sharedFonts().face();
    FontAtlas atlas(face, 48, 128);  // room for a few dozen glyphs at most
    // The limit of 400 code points ends the loop even if the atlas does not fill. The increment
    // leaves c one past the glyph that forced the restart, so c - 1 names that glyph: if Z forced
    // it, c is '['.
    char32_t c = U'A';
    while (atlas.generation() == 0 && c < U'A' + 400) atlas.glyph(c++);
    ASSERT_EQ(atlas.generation(), 1u) << "the small atlas never filled";
    // This glyph was placed right after the clear, so asking again finds it in the atlas and the
    // count below stays at 1.
    const AtlasGlyph last = atlas.glyph(c - 1);
    EXPECT_GT(last.width, 0);
    EXPECT_GT(inkOf(atlas, last), 0);
    EXPECT_EQ(atlas.glyphCount(), 1u) << "glyphs from before the clear were kept";
}

TEST(FontCache, SizesSnapToBucketsThatKeepSmallTextAtWholePixels) {
    // The cases pin the rounding: 12.4 and 12.6 go to the nearest whole pixel, while above 64 the
    // buckets lie further apart, so 66.5 gives 68 and 150 gives 144. Sizes out of range are
    // clamped to the nearer limit, and NaN, which compares false with everything, has to land on
    // the minimum.
    const struct {
        float pixels;
        int bucket;
    } cases[] = {
        {0.5f, FontCache::kMinPixels},
        {-3, FontCache::kMinPixels},
        {12.4f, 12},
        {12.6f, 13},
        {64, 64},
        {66.5f, 68},
        {130, 128},
        {150, 144},
        {1000, FontCache::kMaxPixels},
        {std::nanf(""), FontCache::kMinPixels},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontCache::bucketFor(c.pixels), c.bucket) << c.pixels;
    }
}

TEST(FontCache, DropsAtlasesUnusedForLongestButNeverOnesOfThisFrame) {
    // A cache of its own, because the test counts atlases and forces some out, which would disturb
    // the shared one.
    FontCache fonts(FontFace::loadInterfaceFont());
    // The id is kept rather than a reference, since the atlas behind it is expected to be gone
    // later.
    const std::uint64_t first = fonts.atlas(10).id();
    // Starts a new frame so that size 10 no longer counts as used in the current one. Without this
    // call it would be protected and could not be dropped.
    fonts.beginFrame();
    // Together with size 10 this asks for one atlas more than the limit, and size 10 is the one
    // unused for longest.
    for (int size = 11; size < 11 + int(FontCache::kMaxAtlases); ++size) fonts.atlas(size);
    EXPECT_EQ(fonts.findAtlas(first), nullptr) << "the oldest atlas outlived the limit";
    EXPECT_LE(fonts.atlases().size(), FontCache::kMaxAtlases);

    // Within one frame every atlas is in use: none may go, whatever the count.
    for (int size = 30; size < 30 + int(FontCache::kMaxAtlases) + 2; ++size) fonts.atlas(size);
    EXPECT_NE(fonts.findAtlas(fonts.atlas(30).id()), nullptr);
    // The second loop alone asks for two more than the limit in a single frame, so the cache has
    // to exceed it rather than drop an atlas in use.
    EXPECT_GT(fonts.atlases().size(), FontCache::kMaxAtlases);
}

}  // namespace
}  // namespace velmar
