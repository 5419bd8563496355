// The settings store of the running game, for the game's code to read and write its
// saved keys. The runner sets it before the first scene; tests set their own.
#pragma once

#include "platform/store/settings_store.h"

namespace velmar {

SettingsStore* currentSettingsStore();  // null before the runner (or a test) sets one
void setCurrentSettingsStore(SettingsStore* store);

}  // namespace velmar
