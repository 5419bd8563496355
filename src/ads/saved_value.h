// The settings store of the running game as the ad code reads it: an integer under a
// key, 0 when absent or when the run has no store (a bare test world).
#pragma once

#include <string_view>

#include "platform/store/store_access.h"

namespace VelmarPkg {

inline int savedValue(std::string_view key) {
    velmar::SettingsStore* store = velmar::currentSettingsStore();
    return store ? store->getInt(key) : 0;
}

}  // namespace VelmarPkg
