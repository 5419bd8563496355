// RgbaImage: framebuffer read-back and PNG output (stb_image_write lives here, once).
#include "platform/gl/rgba_image.h"

#include <epoxy/gl.h>

#include <cstring>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_DIRECTORY_HINTS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace velmar {

// The cast comes first so that the whole product is computed in size_t rather than int. A 1920 x
// 1080 image takes 8,294,400 bytes.
RgbaImage::RgbaImage(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

Rgba8 RgbaImage::at(int x, int y) const {
    // Four bytes per pixel, row after row: in an image 10 wide, (3, 2) is pixel 23 and starts at
    // byte 92. Nothing checks x and y here, so the caller keeps them inside.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void RgbaImage::set(int x, int y, Rgba8 colour) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    pixels[i] = colour.r;
    pixels[i + 1] = colour.g;
    pixels[i + 2] = colour.b;
    pixels[i + 3] = colour.a;
}

RgbaImage RgbaImage::readFramebuffer(int width, int height) {
    // Gives the default 0 x 0 image, which writePng() turns down with an error text.
    if (width <= 0 || height <= 0) return {};
    RgbaImage image(width, height);
    // Rows are stored with no padding between them, which is the layout at() expects. The setting
    // stays at 1 after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows start at the bottom; swap them in place.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> scratch(row);
    // Stops at half the height, or the rows would be swapped back again. With 5 rows, 0 and 4
    // trade places, then 1 and 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = image.pixels.data() + row * y;
        std::uint8_t* bottom = image.pixels.data() + row * (height - 1 - y);
        std::memcpy(scratch.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, scratch.data(), row);
    }
    return image;
}

std::optional<std::string> writePng(const std::filesystem::path& path, const RgbaImage& image) {
    // The fields are public, so the buffer can disagree with the size; the encoder would then read
    // beyond the pixels.
    if (image.empty() ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return "cannot write " + path.string() + ": the image is empty or malformed";
    }
    // A bare file name such as "shot.png" has no parent path and is checked against the current
    // folder.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    // With an error code passed in, a failed query does not throw and counts as a missing folder.
    if (!std::filesystem::is_directory(folder, ec)) {
        return "cannot write " + path.string() + ": the folder " + folder.string() +
               " does not exist";
    }
    // The last argument is the distance in bytes from one row to the next; a result of zero means
    // failure.
    if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        return "cannot write " + path.string() + ": the file could not be created";
    }
    return std::nullopt;
}

}  // namespace velmar
