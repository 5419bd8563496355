// Shared set-up of the GL tests: one context, PNG files read back as images.
#include "gl/gl_test_support.h"

#include "support/png_file.h"

#include <cstring>

namespace velmar::test {

RgbaImage readPngImage(const std::filesystem::path& path) {
    PngPixels png = readPng(path);
    if (png.rgba.empty()) return {};
    RgbaImage image(png.width, png.height);
    std::memcpy(image.pixels.data(), png.rgba.data(), image.pixels.size());
    return image;
}

}  // namespace velmar::test
