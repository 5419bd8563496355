// FontFace: stb_truetype behind a small interface; see font_face.h. This file holds
// the one copy of the stb_truetype implementation in the program.
#include "platform/ui/font_face.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "platform/app/text_file.h"
#include "platform/ui/font_utf8.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace velmar {

namespace {

constexpr const char* kInterfaceFontFile = "DejaVuSans.ttf";

// Where Linux distributions and the fontconfig defaults put it; the user's own font
// folders come after the system ones.
std::vector<std::filesystem::path> fontFolders() {
    // Order matters, since the first folder holding the file wins. The search does not descend
    // into subfolders, which is why nested folders are listed beside their parents.
    std::vector<std::filesystem::path> folders{
        "/usr/share/fonts/truetype/dejavu",    // Debian, Ubuntu
        "/usr/share/fonts/dejavu-sans-fonts",  // Fedora
        "/usr/share/fonts/TTF",                // Arch
        "/usr/share/fonts/dejavu",
        "/usr/share/fonts/truetype",
        "/usr/share/fonts",
        "/usr/local/share/fonts",
    };
    // A variable set to nothing counts as unset; otherwise the path would become a relative
    // "fonts" in the working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folders.emplace_back(std::filesystem::path(data) / "fonts");
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    return folders;
}

std::vector<unsigned char> readFile(const std::string& path) {
    FileRead read = readRegularFile(path);
    if (!read.ok()) throw std::runtime_error("font " + path + ": cannot be read (" + read.reason + ")");
    return {read.bytes.begin(), read.bytes.end()};
}

// Packs an ordered pair into one map key, left in the high half: (1, 2) gives 0x0000000100000002,
// and (2, 1) a different key. Going through uint32_t stops a negative right index from spreading
// sign bits over the left one.
std::uint64_t pairKey(int left, int right) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) |
           static_cast<std::uint32_t>(right);
}

}  // namespace

// Defined here so that the stb_truetype types stay out of the header. The kerning map is filled
// from const methods without a lock, so one face must not be measured from two threads at once.
struct FontFace::Impl {
    std::string path;
    std::vector<unsigned char> data;  // stbtt_fontinfo points into it
    stbtt_fontinfo info{};
    FontMetrics metrics;
    // Kerning lookups walk the font's tables; labels ask for the same pairs every frame.
    mutable std::unordered_map<std::uint64_t, int> kerning;
};

std::optional<std::string> FontFace::findInterfaceFont() {
    std::error_code error;
    for (const std::filesystem::path& folder : fontFolders()) {
        std::filesystem::path candidate = folder / kInterfaceFontFile;
        // The error_code overload makes a missing or unreadable folder count as "not here" instead
        // of throwing, and the search moves on.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    }
    return std::nullopt;
}

FontFace FontFace::loadInterfaceFont() {
    if (std::optional<std::string> path = findInterfaceFont()) return loadFile(*path);
    std::string looked;
    for (const std::filesystem::path& folder : fontFolders()) {
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    throw std::runtime_error(std::string("the interface font ") + kInterfaceFontFile +
                             " was not found (looked in " + looked + "); install the DejaVu fonts");
}

FontFace FontFace::loadFile(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    // The bytes must be in their final place before stbtt_InitFont, which keeps a pointer to them.
    // Moving a FontFace hands over only the Impl pointer, so that address stays good.
    impl->data = readFile(path);
    // The header at the start of a font file takes 12 bytes, so a shorter file is turned away
    // before stb_truetype reads it. The -1 joins the path for files it does not recognise.
    const int offset =
        impl->data.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        throw std::runtime_error("font " + path + ": not a TrueType font");
    }
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &lineGap);
    impl->metrics = {float(ascent), float(descent), float(lineGap)};
    return FontFace(std::move(impl));
}

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defaulted here, where Impl is complete, because unique_ptr
// needs that to delete it. A moved-from face holds null and may only be assigned to or destroyed.
FontFace::FontFace(FontFace&&) noexcept = default;
FontFace& FontFace::operator=(FontFace&&) noexcept = default;
FontFace::~FontFace() = default;

const std::string& FontFace::path() const {
    return impl_->path;
}

float FontFace::scaleFor(float pixels) const {
    // The size is that of the em square, not of ascent to descent. With 2048 units per em, 32
    // pixels give a scale of 0.015625.
    return stbtt_ScaleForMappingEmToPixels(&impl_->info, pixels);
}

FontMetrics FontFace::metrics() const {
    return impl_->metrics;
}

bool FontFace::hasGlyph(char32_t codepoint) const {
    // The range test comes first because a large char32_t would turn negative as an int. Index 0
    // is stb_truetype's answer for a character the font lacks.
    return codepoint <= 0x10FFFF &&
           stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

int FontFace::glyphFor(char32_t codepoint) const {
    // Tries the character itself, then the replacement character; a font with neither falls
    // through to glyph 0.
    for (char32_t c : {codepoint, kReplacementCharacter}) {
        if (hasGlyph(c)) return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c));
    }
    return 0;
}

int FontFace::advance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &bearing);
    return advance;
}

int FontFace::kerning(int left, int right) const {
    const std::uint64_t key = pairKey(left, right);
    auto it = impl_->kerning.find(key);
    if (it != impl_->kerning.end()) return it->second;
    const int value = stbtt_GetGlyphKernAdvance(&impl_->info, left, right);
    // Zero results are stored as well, since pairs without kerning would otherwise walk the tables
    // every time. Entries stay for the life of the face.
    impl_->kerning.emplace(key, value);
    return value;
}

GlyphBitmap FontFace::rasterize(int glyph, float pixels) const {
    const float scale = scaleFor(pixels);
    GlyphBitmap out;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is in whole pixels with y down from the baseline. A box from (1, -12) to (9, 0)
    // gives an 8 x 12 bitmap of 96 bytes at offset (1, -12).
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    out.offsetX = x0;
    out.offsetY = y0;
    // Blank glyphs leave here with zero size and no pixels, but with their offsets set.
    if (x1 <= x0 || y1 <= y0) return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height),
                      0);
    // The second out.width is the row stride: rows are packed with no gap, as the size of the
    // buffer above assumes.
    stbtt_MakeGlyphBitmap(&impl_->info, out.pixels.data(), out.width, out.height, out.width, scale,
                          scale, glyph);
    return out;
}

}  // namespace velmar
