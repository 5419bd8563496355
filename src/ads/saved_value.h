// The settings store of the running game as the ad code reads and writes it: an integer
// under a key, 0 when absent or when the run has no store (a bare test world, which
// keeps nothing written).
#pragma once

#include <string>
#include <string_view>

#include "platform/app/log.h"
#include "platform/store/store_access.h"

namespace VelmarPkg {

inline int savedValue(std::string_view key) {
    velmar::SettingsStore* store = velmar::currentSettingsStore();
    return store ? store->getInt(key) : 0;
}

inline void saveValue(std::string_view key, int value) {
    if (velmar::SettingsStore* store = velmar::currentSettingsStore()) {
        store->setInt(key, value);
        return;
    }
    velmar::log::error("ads: no settings store to keep " + std::string(key) + " = " + std::to_string(value));
}

}  // namespace VelmarPkg
