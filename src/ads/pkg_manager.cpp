// Ad pacing: the rate-us share, interstitials switched off, the overlay around each ad
// slot, every third slot rewarded, and the grant relayed to the screens.
#include "ads/pkg_manager.h"

#include "ads/ads_load_canvas.h"
#include "ads/applovin_ads_manager.h"
#include "ads/firebase_manager.h"
#include "ads/persistent_service.h"
#include "ads/rate_us_link.h"
#include "ads/saved_value.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/core/world.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg {

using VelmarGame::GlobalValues;

namespace {

void showOverlay(bool shown) {
    if (AdsLoadCanvas* overlay = AdsLoadCanvas::Instance.get()) overlay->ShowCanvas(shown);
}

}  // namespace

void PkgManager::reflect(velmar::TypeBuilder<PkgManager>& t) {
    t.field("showLogs", &PkgManager::showLogs);
    t.control("ShowIntrstitial", &PkgManager::ShowIntrstitial);
    t.control("ShowRewarded", &PkgManager::ShowRewarded);
}

void PkgManager::resetLaunch() {
    Instance.reset();
    grantReward.clear();
}

void PkgManager::awake() {
    if (GlobalValues::isLowRam) return;
    live_ = keepFirstService(Instance, *this);  // a later scene's copy: the first one stays
    if (!live_) return;
    makeCurrent(*this);
    velmar::AppServices& app = velmar::services();
    app.setVSyncCount(0);
    app.setTargetFrameRate(kTargetFrameRate);
    velmar::log::setEnabled(showLogs);
    app.setSleepTimeout(velmar::AppServices::kSleepNever);
}

void PkgManager::start() {
    // Read this once: a wrapper made later is not followed.
    if (live_ && !GlobalValues::isLowRam) applovinAdsManager = ApplovinAdsManager::Instance;
}

// ---- requests -----------------------------------------------------------------------

void PkgManager::ShowIntrstitial() {
    if (RateUsLink* dialog = RateUsLink::current()) {
        rateUsCounter += 1;
        if (rateUsCounter % kRateUsEvery == 0 && savedValue(VelmarGame::SavedKeys::IsRate) != 1) {
            dialog->ShowRateusCanvas(true);
            return;  // this request shows the dialog, not an ad
        }
    }
    if (savedValue(VelmarGame::SavedKeys::RemoveAds) == 1) return;
    startSequence(ShowIntrstitialNow());
}

velmar::Sequence PkgManager::ShowIntrstitialNow() {
    showOverlay(true);
    co_await velmar::waitReal(kBeforeAdSeconds);
    if (ApplovinAdsManager* ads = applovinAdsManager.get()) {
        adCounter += 1;
        if (adCounter % kRewardedEvery == 0) {
            ads->ShowRewarded();
        } else {
            ads->ShowInterstitial();
        }
    }
    co_await velmar::waitReal(kAfterAdSeconds);
    // Not waiting for the ad to close; the first of two overlapping sequences to end
    // hides the overlay.
    showOverlay(false);
}

void PkgManager::ShowRewarded() {
    if (ApplovinAdsManager* ads = applovinAdsManager.get()) ads->ShowRewarded();
}

void PkgManager::GiveReward() {
    if (grantReward.hasHandlers()) grantReward.raise();
    velmar::log::info("Grant Reward");
}

// ---- analytics ----------------------------------------------------------------------

void PkgManager::sendLevelStart() {
    if (FirebaseManager* analytics = FirebaseManager::Instance.get()) analytics->LvlStart();
}

void PkgManager::sendLevelWin() {
    if (FirebaseManager* analytics = FirebaseManager::Instance.get()) analytics->LvlWin();
}

void PkgManager::sendLevelFail() {
    if (FirebaseManager* analytics = FirebaseManager::Instance.get()) analytics->LvlFail();
}

}  // namespace VelmarPkg
