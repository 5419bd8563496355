/*
 * Pins the exact text of the saved-data keys, both the fixed ones and those built from numbers.
 * The literals are repeated here on purpose, because a key that changes by one character no longer
 * finds the value stored under the old text.
 */
#include "state/saved_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace VelmarGame {
namespace {

TEST(SavedKeys, FixedKeys) {
    EXPECT_EQ(SavedKeys::TotalEarning, "TotalEarning");
    EXPECT_EQ(SavedKeys::TotalLvlUnlock, "TotalLvlUnlock");
    EXPECT_EQ(SavedKeys::AllCars, "AllCars");
    EXPECT_EQ(SavedKeys::AllLvls, "AllLvls");
    EXPECT_EQ(SavedKeys::RemoveAds, "RemoveAds");
    // The stored text is all lower case, unlike the constant's name.
    EXPECT_EQ(SavedKeys::ActiveCar, "activecar");
    EXPECT_EQ(SavedKeys::IsRate, "isRate");
    EXPECT_EQ(SavedKeys::PPAccept, "PPAccept");
    EXPECT_EQ(SavedKeys::CurrentLevel, "CurrentLevel");
    EXPECT_EQ(SavedKeys::PaletteColor, "Color");
    EXPECT_EQ(SavedKeys::PaletteWheel, "Wheel");
}

struct KeyCase {
    std::string built;
    std::string expected;
};

class KeyBuilders : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyBuilders, Concatenate) {
    EXPECT_EQ(GetParam().built, GetParam().expected);
}

// The number's place depends on the builder: unlockCar(3) puts it in front, totalLvlUnlock(1) at
// the end, and paletteSlot(2, PaletteColor, 5) on both sides, giving 2Color5. Zero and negative
// numbers are written out as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyBuilders,
    ::testing::Values(KeyCase{SavedKeys::paletteSlot(2, SavedKeys::PaletteColor, 5), "2Color5"},
                      KeyCase{SavedKeys::unlockCar(3), "3UnlockCar"},
                      KeyCase{SavedKeys::totalLvlUnlock(1), "TotalLvlUnlock1"},
                      KeyCase{SavedKeys::totalLvlUnlock(0), "TotalLvlUnlock0"},
                      KeyCase{SavedKeys::unlockCar(0), "0UnlockCar"},
                      KeyCase{SavedKeys::paletteSlot(10, SavedKeys::PaletteWheel, 12), "10Wheel12"},
                      KeyCase{SavedKeys::totalLvlUnlock(2), "TotalLvlUnlock2"},
                      KeyCase{SavedKeys::unlockCar(1234567), "1234567UnlockCar"},
                      KeyCase{SavedKeys::unlockCar(-1), "-1UnlockCar"},
                      KeyCase{SavedKeys::paletteSlot(0, "Color", 0), "0Color0"},
                      KeyCase{SavedKeys::totalLvlUnlock(INT_MAX), "TotalLvlUnlock2147483647"}));

}  // namespace
}  // namespace VelmarGame
