// GlobalValues: the game state every screen reads and writes while the app runs.
//
// Static fields only (there are no instances). Nothing here is saved: progress that
// outlives the app goes to the store under the keys in saved_keys.h. The command line
// (--set field=value) and the trace reach these fields by name through the field
// table in global_values_fields.h; a new field needs a row there too.
#pragma once

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace VelmarGame {

// Values of GlobalValues::selectedMode.
namespace GameModes {
inline constexpr int Crash = 0;  // scene "Gameplay"; any mode <= 0 counts as crash mode
inline constexpr int Stunt = 1;  // scene "StuntGamePlay"
inline constexpr int Free = 2;   // scene "FreeMode"
}  // namespace GameModes

struct GlobalValues {
    GlobalValues() = delete;

    static inline int totalLvl = 10;
    static inline int selectedCar = 0;
    static inline int selectedLevel = 1;
    static inline bool isWinner = false;
    static inline std::string rewardType = "doublecoins";
    static inline int hitCount = 0;
    static inline bool isMakeHurdleEasy = false;
    static inline int currentcarDamage = 0;
    static inline int selectedMode = GameModes::Free;  // see GameModes; crash mode means <= 0
    static inline std::string sceneName = "";          // the scene being played; "" for none
    static inline int weather = 1;
    // The last stunt checkpoint passed; its transform is where the car comes back.
    static inline velmar::Handle<velmar::GameObject> checkPoint{};
    static inline bool isLowRam = false;
    static inline std::string moregamesLink =
        "https://play.google.com/store/apps/developer?id=Velmar+Games";
    static inline std::string ppLink = "https://velmar.games/privacy";
    static inline int activeCar = 0;
    static inline int freeModeLvl = 0;
    static inline int freeModeTotalLvls = 6;
    static inline bool isGameover = false;
};

inline bool isCrashMode(int mode) {
    return mode <= GameModes::Crash;
}

}  // namespace VelmarGame
