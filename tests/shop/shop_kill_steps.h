// What the shop kill writer is granted, one grant a frame, and the store each number of
// whole grants leaves behind. Grant i of a writer on a fresh data folder is step i: a few
// of every kind first (the flags and the level selection's unlock keys change in those),
// then coin packs of 1000, 5000 and 10000 in turn.
#pragma once

#include <array>
#include <string>

namespace VelmarPkg::shopkill {

struct Step {
    const char* rewardType;   // the pending reward type of the grant
    bool everything = false;  // instead: the shop's Everything control
};

inline constexpr Step kFirstSteps[] = {
    {"1000"}, {"ulvls"}, {"5000"}, {"ucar"}, {nullptr, true}, {"rads"}, {"10000"}, {"ucars"},
};
inline constexpr int kFirstStepCount = static_cast<int>(std::size(kFirstSteps));
inline constexpr std::array<const char*, 3> kPacks = {"1000", "5000", "10000"};

inline Step stepAt(long i) {
    if (i < kFirstStepCount) return kFirstSteps[i];
    return Step{kPacks[static_cast<std::size_t>(i - kFirstStepCount) % kPacks.size()]};
}

// The saved keys a grant may touch, as the game leaves them.
struct ShopState {
    int coins = 0;        // TotalEarning
    int removeAds = 0;    // RemoveAds
    int allLvls = 0;      // AllLvls
    int allCars = 0;      // AllCars
    int unlocked = 0;     // TotalLvlUnlock, written by the level selection on screen
    int crashUnlock = 0;  // TotalLvlUnlock0: 5 at the first all-levels unlock, 9 after
    friend bool operator==(const ShopState&, const ShopState&) = default;
};

// After `grants` whole grants from a fresh store.
inline ShopState stateAfter(long grants) {
    ShopState s;
    for (long i = 0; i < grants; ++i) {
        const Step step = stepAt(i);
        const std::string type = step.rewardType ? step.rewardType : "";
        const bool levels = type == "ulvls" || step.everything;
        if (type == "1000" || type == "5000" || type == "10000") s.coins += std::stoi(type);
        if (type == "rads" || step.everything) s.removeAds = 1;
        if (type == "ucars" || step.everything) s.allCars = 1;
        if (levels) {
            s.allLvls = 1;
            s.unlocked = 9;
            s.crashUnlock = s.crashUnlock == 0 ? 5 : 9;
        }
    }
    return s;
}

inline std::string describe(const ShopState& s) {
    return "coins " + std::to_string(s.coins) + ", RemoveAds " + std::to_string(s.removeAds) + ", AllLvls " +
           std::to_string(s.allLvls) + ", AllCars " + std::to_string(s.allCars) + ", TotalLvlUnlock " +
           std::to_string(s.unlocked) + ", TotalLvlUnlock0 " + std::to_string(s.crashUnlock);
}

}  // namespace VelmarPkg::shopkill
