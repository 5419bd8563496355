#include "platform/store/store_access.h"

namespace velmar {
namespace {
SettingsStore* gCurrent = nullptr;
}

SettingsStore* currentSettingsStore() { return gCurrent; }

void setCurrentSettingsStore(SettingsStore* store) { gCurrent = store; }

}  // namespace velmar
