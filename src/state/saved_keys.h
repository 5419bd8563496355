// The names under which the game saves its progress in the store.
//
// Fixed keys are named constants; keys that carry a number (a mode, a car, a paint
// slot) come from the builders below, which concatenate the parts with the numbers
// in plain decimal (std::to_string: no padding, no separators, "-" only for a
// negative number). Saved games depend on these exact texts: never change one.
#pragma once

#include <string>
#include <string_view>

namespace VelmarGame::SavedKeys {

inline constexpr std::string_view TotalEarning = "TotalEarning";
inline constexpr std::string_view TotalLvlUnlock =
    "TotalLvlUnlock";  // prefix, see totalLvlUnlock()
inline constexpr std::string_view AllCars = "AllCars";
inline constexpr std::string_view AllLvls = "AllLvls";
inline constexpr std::string_view RemoveAds = "RemoveAds";
inline constexpr std::string_view ActiveCar = "activecar";
inline constexpr std::string_view IsRate = "isRate";
inline constexpr std::string_view PPAccept = "PPAccept";
inline constexpr std::string_view CurrentLevel = "CurrentLevel";

// Suffix of unlockCar() keys.
inline constexpr std::string_view UnlockCarSuffix = "UnlockCar";

// Palette ids for paletteSlot().
inline constexpr std::string_view PaletteColor = "Color";
inline constexpr std::string_view PaletteWheel = "Wheel";

// "TotalLvlUnlock" + mode: the levels unlocked in a mode ("TotalLvlUnlock1").
std::string totalLvlUnlock(int mode);
// car + "UnlockCar": whether a car is bought ("3UnlockCar").
std::string unlockCar(int car);
// slot + paletteId + car: the choice in one palette slot of a car ("2Color5",
// "10Wheel12"); paletteId is PaletteColor or PaletteWheel.
std::string paletteSlot(int slot, std::string_view paletteId, int car);

}  // namespace VelmarGame::SavedKeys
