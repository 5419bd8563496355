// The icons drawn as shapes: each is a real, smooth-edged shape of its own, and the
// arrows point the way their names say.
#include "platform/ui/ui_icon_sprites.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velmar {
namespace {

const std::vector<std::string> kIcons = {"arrowLeft", "arrowRight", "arrowUp", "arrowDown",
                                         "pedalGas",  "pedalBrake", "pause",   "lock",
                                         "coin",      "close",      "trophy",  "warning"};

TEST(IconSprites, EachIsASmoothShapeOfItsOwn) {
    std::vector<const UiSprite*> sprites;
    for (const std::string& name : kIcons) {
        SCOPED_TRACE(name);
        const UiSprite* s = findUiSprite(name);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->width, kIconTexels);
        ASSERT_EQ(s->height, kIconTexels);
        int covered = 0, partly = 0;
        for (std::uint8_t c : s->coverage) {
            covered += c >= 128;
            partly += c > 0 && c < 255;
        }
        const double share = double(covered) / double(s->coverage.size());
        EXPECT_GT(share, 0.1) << "a shape, not a speck";
        EXPECT_LT(share, 0.75) << "a shape, not a filled square";
        EXPECT_GT(partly, kIconTexels) << "edges smooth over a texel";
        for (int i = 0; i < kIconTexels; ++i) {  // drawn inside the square, clear of its edge
            EXPECT_EQ(s->at(i, 0), 0);
            EXPECT_EQ(s->at(0, i), 0);
        }
        sprites.push_back(s);
    }
    for (std::size_t a = 0; a < sprites.size(); ++a) {
        for (std::size_t b = a + 1; b < sprites.size(); ++b) {
            int differ = 0;
            for (std::size_t i = 0; i < sprites[a]->coverage.size(); ++i) {
                differ += std::abs(int(sprites[a]->coverage[i]) - int(sprites[b]->coverage[i])) > 128;
            }
            EXPECT_GT(differ, kIconTexels * 4) << kIcons[a] << " and " << kIcons[b] << " look alike";
        }
    }
}

TEST(IconSprites, ArrowsPointTheWayTheirNamesSay) {
    const UiSprite& right = *findUiSprite("arrowRight");
    const UiSprite& left = *findUiSprite("arrowLeft");
    const UiSprite& up = *findUiSprite("arrowUp");
    const UiSprite& down = *findUiSprite("arrowDown");
    const int n = kIconTexels;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            EXPECT_NEAR(left.at(x, y), right.at(n - 1 - x, y), 1) << x << ", " << y;
            EXPECT_NEAR(up.at(x, y), right.at(n - 1 - y, x), 1) << x << ", " << y;
            EXPECT_NEAR(down.at(x, y), right.at(y, x), 1) << x << ", " << y;
        }
    }
    // The head, wider than the shaft, is at the pointing end: most of arrowRight is right
    // of centre, its tip reaches out there and nothing is at the far left.
    auto columnHeight = [&](int x) {
        int h = 0;
        for (int y = 0; y < n; ++y) h += right.at(x, y) >= 128;
        return h;
    };
    int leftHalf = 0, rightHalf = 0;
    for (int x = 0; x < n; ++x) (x < n / 2 ? leftHalf : rightHalf) += columnHeight(x);
    EXPECT_GT(rightHalf, leftHalf * 1.2);
    EXPECT_GT(columnHeight(n * 7 / 8), 0);
    EXPECT_EQ(columnHeight(n / 16), 0);
}

}  // namespace
}  // namespace velmar
