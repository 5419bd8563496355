// Reading a PNG the program wrote, for checks on its size and pixels, and the figures
// that tell a picture from a blank or single-colour frame.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace velmar::test {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first; empty when the file did not decode
};

PngPixels readPng(const std::filesystem::path& path);

struct PictureStats {
    double luminanceSpread = 0;  // standard deviation, 0-255
    std::size_t colours = 0;     // distinct RGB values
};

PictureStats statsOf(const PngPixels& png);

}  // namespace velmar::test
