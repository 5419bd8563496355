// Reading a PNG the program wrote, for checks on its size and pixels.
#pragma once

#include <filesystem>
#include <vector>

namespace velmar::test {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first; empty when the file did not decode
};

PngPixels readPng(const std::filesystem::path& path);

}  // namespace velmar::test
