#include "game/game_components.h"

#include "ads/ads_components.h"
#include "crash/crash_components.h"
#include "freemode/freemode_components.h"
#include "garage/garage_components.h"
#include "screens/screen_components.h"
#include "stunt/stunt_components.h"

namespace VelmarGame {

void registerGameComponents(velmar::ComponentRegistry& registry) {
    registerCrashComponents(registry);
    registerScreenComponents(registry);
    registerGarageComponents(registry);
    registerFreeModeComponents(registry);
    registerStuntComponents(registry);
    VelmarPkg::registerAdsComponents(registry);
}

}  // namespace VelmarGame
