// PNG decoding for tests, with stb_image.
#include "support/png_file.h"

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

}  // namespace velmar::test
