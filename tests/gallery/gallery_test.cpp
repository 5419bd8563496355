// The picture gallery as the script renders it (every screen, every car, every
// environment, crashes in slow motion): every picture is written at the size asked, is a
// picture and not a blank or single-colour frame, and no two are alike, so a shot that
// stopped showing what it names (a scene that fell back to another, a car not changed)
// is caught.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The share of pixels whose colour differs by more than a faint shade between two
// pictures of the same size.
double differingShare(const test::PngPixels& a, const test::PngPixels& b) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]});
        if (d > 24) ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgba.size() / 4);
}

TEST(Gallery, EveryPictureIsDrawnAndNoTwoAreAlike) {
    if (!haveDisplay()) GTEST_SKIP() << "no display to draw on";
    const fs::path out = VELMAR_GALLERY_DIR;
    fs::remove_all(out);
    const fs::path logs = test::freshTestFolder("velmar-gallery");
    test::RunResult r = test::runProcess(
        {"/bin/bash", std::string(VELMAR_SOURCE_DIR) + "/scripts/gallery.sh", out.string(),
         "640x360"},
        logs, [] { ::setenv("VELMAR", VELMAR_PROGRAM, 1); });
    ASSERT_EQ(r.exit, 0) << r.err;

    // The script names each picture it wrote, one a line.
    std::vector<std::pair<std::string, test::PngPixels>> pictures;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        test::PngPixels png = test::readPng(line);
        SCOPED_TRACE(line);
        ASSERT_EQ(png.width, 640);
        ASSERT_EQ(png.height, 360);
        const test::PictureStats s = test::statsOf(png);
        EXPECT_GT(s.luminanceSpread, 6.0);
        EXPECT_GT(s.colours, 32u);
        pictures.emplace_back(fs::path(line).stem().string(), std::move(png));
    }
    ASSERT_FALSE(pictures.empty()) << "the script wrote no picture";
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) files += entry.path().extension() == ".png";
    EXPECT_EQ(files, pictures.size()) << "a picture the script did not name";

    for (std::size_t a = 0; a < pictures.size(); ++a) {
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_GT(differingShare(pictures[a].second, pictures[b].second), 0.02)
                << pictures[a].first << " and " << pictures[b].first << " are alike";
        }
    }
    fs::remove_all(logs);
}

}  // namespace
}  // namespace velmar
