// SavedInts: the screens' access to the settings store of the running game. Every
// saved value is an integer read with 0 for an absent key; a run without a store (a
// bare test world) reads 0 everywhere and keeps nothing.
#pragma once

#include <string_view>

namespace VelmarGame {

class SavedInts {
public:
    SavedInts() = delete;

    static int get(std::string_view key);  // 0 when absent or without a store
    static bool has(std::string_view key);
    static void set(std::string_view key, int value);  // logged and dropped without a store
};

}  // namespace VelmarGame
