// RgbaImage: a picture in memory, 8-bit RGBA rows from the top, as screenshots and
// tests see it. Reads the bound OpenGL framebuffer (whose rows run from the bottom)
// and writes PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmar {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, top row first

    RgbaImage() = default;
    RgbaImage(int w, int h);  // all transparent black

    Rgba8 at(int x, int y) const;  // (0, 0) is the top-left; x, y must be inside
    void set(int x, int y, Rgba8 colour);
    bool empty() const { return width == 0 || height == 0; }

    // The bound framebuffer's bottom-left width x height pixels, turned top row first.
    static RgbaImage readFramebuffer(int width, int height);
};

// Writes `image` as a PNG. An error text when it cannot (the folder does not exist, the
// image is empty, the file cannot be written); nothing on success.
std::optional<std::string> writePng(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace velmar
