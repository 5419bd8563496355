/*
 * Builds the numbered store keys by joining the parts with nothing between them: slot 1, "Color"
 * and car 12 give "1Color12".
 */
#include "state/saved_keys.h"

namespace VelmarGame::SavedKeys {

std::string totalLvlUnlock(int mode) {
    std::string key(TotalLvlUnlock);
    key += std::to_string(mode);
    return key;
}

// The number comes first here, unlike in totalLvlUnlock, where it follows the text.
std::string unlockCar(int car) {
    std::string key = std::to_string(car);
    key += UnlockCarSuffix;
    return key;
}

std::string paletteSlot(int slot, std::string_view paletteId, int car) {
    std::string key = std::to_string(slot);
    key += paletteId;
    key += std::to_string(car);
    return key;
}

}  // namespace VelmarGame::SavedKeys
