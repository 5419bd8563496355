// The screens' ad hooks: interstitials on showing a panel, the ad requests, the gameplay
// events and the links.
#include "ads/ads_call.h"

#include "ads/firebase_manager.h"
#include "ads/pkg_manager.h"
#include "ads/saved_value.h"
#include "ads/store_page.h"
#include "platform/app/app_services.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg {

using VelmarGame::GlobalValues;

void AdsCall::reflect(velmar::TypeBuilder<AdsCall>& t) {
    t.field("isShowIntr", &AdsCall::isShowIntr);
    t.control("ShowInterstitial", &AdsCall::ShowInterstitial);
    t.control("HandleRewarded", &AdsCall::HandleRewarded);
    t.control("StartEvent", &AdsCall::StartEvent);
    t.control("WinEvent", &AdsCall::WinEvent);
    t.control("FailEvent", &AdsCall::FailEvent);
    t.control("MoreGames", &AdsCall::MoreGames);
    t.control("RateUs", &AdsCall::RateUs);
    t.control("PrivacyPolicy", &AdsCall::PrivacyPolicy);
    t.control("RemoveAds", &AdsCall::RemoveAds);
}

void AdsCall::awake() {
    Instance = velmar::Handle<AdsCall>(this);
}

void AdsCall::onEnable() {
    if (isShowIntr) ShowInterstitial();
}

void AdsCall::ShowInterstitial() {
    if (PkgManager* ads = PkgManager::Instance.get()) ads->ShowIntrstitial();
}

void AdsCall::HandleRewarded() {
    if (PkgManager* ads = PkgManager::Instance.get()) ads->ShowRewarded();
}

void AdsCall::gameplayEvent(const char* name) {
    if (!PkgManager::Instance) return;
    if (FirebaseManager* analytics = FirebaseManager::Instance.get()) analytics->GameplayEvent(name);
}

void AdsCall::StartEvent() {
    gameplayEvent("_start");
}

void AdsCall::WinEvent() {
    gameplayEvent("_win");
}

void AdsCall::FailEvent() {
    gameplayEvent("_fail");
}

void AdsCall::MoreGames() {
    velmar::services().openURL(GlobalValues::moregamesLink);
}

void AdsCall::RateUs() {
    openOwnStorePage();
}

void AdsCall::PrivacyPolicy() {
    velmar::services().openURL(GlobalValues::ppLink);
}

void AdsCall::RemoveAds() {
    saveValue(VelmarGame::SavedKeys::RemoveAds, 1);
}

}  // namespace VelmarPkg
