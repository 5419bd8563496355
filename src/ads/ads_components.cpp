#include "ads/ads_components.h"

#include "ads/ads_call.h"
#include "ads/ads_load_canvas.h"
#include "ads/applovin_ads_manager.h"
#include "ads/banner_base.h"
#include "ads/banner_call.h"
#include "ads/firebase_manager.h"
#include "ads/in_house_ads.h"
#include "ads/loading_spinner.h"
#include "ads/menu.h"
#include "ads/pkg_manager.h"
#include "ads/privacy_policy.h"
#include "ads/ram_detector.h"
#include "ads/rateus_manager.h"
#include "ads/shop_manager.h"
#include "platform/core/component_registry.h"

namespace VelmarPkg {

void registerAdsComponents(velmar::ComponentRegistry& registry) {
    registry.add<PkgManager>("PkgManager");
    registry.add<RamDetector>("RamDetector");
    registry.add<AdsLoadCanvas>("AdsLoadCanvas");
    registry.add<ApplovinAdsManager>("ApplovinAdsManager");
    registry.add<FirebaseManager>("FirebaseManager");
    registry.add<LoadingSpinner>("LoadingSpinner");
    // The screens' hooks and panels, and the reward shop.
    registry.add<AdsCall>("AdsCall");
    registry.add<Menu>("Menu");
    registry.add<BannerBase>("BannerBase");
    registry.add<BannerCall>("BannerCall");
    registry.add<RateusManager>("RateusManager");
    registry.add<PrivacyPolicy>("PrivacyPolicy");
    registry.add<InHouseAds>("InHouseAds");
    registry.add<ShopManager>("ShopManager");
}

void resetAdsLaunch() {
    PkgManager::resetLaunch();
    AdsLoadCanvas::resetLaunch();
    ApplovinAdsManager::resetLaunch();
    FirebaseManager::resetLaunch();
    AdsCall::resetLaunch();
    BannerBase::resetLaunch();
    RateusManager::resetLaunch();
    ShopManager::resetLaunch();
}

}  // namespace VelmarPkg
