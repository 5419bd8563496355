// PNG decoding for tests, with stb_image.
#include "support/png_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace velmar::test {

PngPixels readPng(const std::filesystem::path& path) {
    PngPixels png;
    int channels = 0;
    // The final 4 requests RGBA output whatever the file holds; `channels` receives the file's own
    // count.
    unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
    if (!data) return PngPixels{};
    // Widening first keeps the whole product in size_t, not int.
    png.rgba.assign(data, data + static_cast<std::size_t>(png.width) * png.height * 4);
    stbi_image_free(data);
    return png;
}

PictureStats statsOf(const PngPixels& png) {
    PictureStats s;
    std::unordered_set<std::uint32_t> colours;
    double sum = 0, sumSquares = 0;
    const std::size_t n = png.rgba.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = &png.rgba[i * 4];
        double y = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        sum += y;
        sumSquares += y * y;
        colours.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
    if (n == 0) return s;
    double mean = sum / static_cast<double>(n);
    s.luminanceSpread = std::sqrt(std::max(0.0, sumSquares / static_cast<double>(n) - mean * mean));
    s.colours = colours.size();
    return s;
}

}  // namespace velmar::test
