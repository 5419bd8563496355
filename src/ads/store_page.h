// Store pages as the game links them: the store app's address of an application, which
// the platform's URL opening turns into the store's web page where there is no store
// app (a desktop). Used for the game's own page (rate us) and the house ads' games.
#pragma once

#include <string>
#include <string_view>

#include "platform/app/app_services.h"

namespace VelmarPkg {

inline void openStorePage(std::string_view applicationId) {
    velmar::services().openURL(std::string(velmar::AppServices::kStoreAppPage) + std::string(applicationId));
}

inline void openOwnStorePage() {
    openStorePage(velmar::services().identifier());
}

}  // namespace VelmarPkg
