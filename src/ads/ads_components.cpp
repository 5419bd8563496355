#include "ads/ads_components.h"

#include "ads/ads_load_canvas.h"
#include "ads/applovin_ads_manager.h"
#include "ads/firebase_manager.h"
#include "ads/loading_spinner.h"
#include "ads/pkg_manager.h"
#include "ads/ram_detector.h"
#include "platform/core/component_registry.h"

namespace VelmarPkg {

void registerAdsComponents(velmar::ComponentRegistry& registry) {
    registry.add<PkgManager>("PkgManager");
    registry.add<RamDetector>("RamDetector");
    registry.add<AdsLoadCanvas>("AdsLoadCanvas");
    registry.add<ApplovinAdsManager>("ApplovinAdsManager");
    registry.add<FirebaseManager>("FirebaseManager");
    registry.add<LoadingSpinner>("LoadingSpinner");
}

void resetAdsLaunch() {
    PkgManager::resetLaunch();
    AdsLoadCanvas::resetLaunch();
    ApplovinAdsManager::resetLaunch();
    FirebaseManager::resetLaunch();
}

}  // namespace VelmarPkg
