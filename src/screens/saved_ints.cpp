// Reads and writes of the settings store for the screens.
#include "screens/saved_ints.h"

#include <string>

#include "platform/app/log.h"
#include "platform/store/store_access.h"

namespace VelmarGame {

// A result of 0 may be a stored zero, an absent key or a run without a store; has() tells the
// first from the other two.
int SavedInts::get(std::string_view key) {
    velmar::SettingsStore* store = velmar::currentSettingsStore();
    return store ? store->getInt(key) : 0;
}

bool SavedInts::has(std::string_view key) {
    velmar::SettingsStore* store = velmar::currentSettingsStore();
    return store && store->hasKey(key);
}

void SavedInts::set(std::string_view key, int value) {
    if (velmar::SettingsStore* store = velmar::currentSettingsStore()) {
        store->setInt(key, value);
        return;
    }
    // The lost value goes into the log, so saving 500 under "TotalEarning" ends with "TotalEarning
    // = 500".
    velmar::log::error("screens: no settings store to keep " + std::string(key) + " = " +
                       std::to_string(value));
}

}  // namespace VelmarGame
