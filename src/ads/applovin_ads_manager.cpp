// The ad network wrapper: set-up, loads with their retries, shows, and the SDK's events
// handed to the main thread.
#include "ads/applovin_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "ads/pkg_manager.h"
#include "ads/saved_value.h"
#include "platform/app/log.h"
#include "platform/core/main_thread_queue.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg {

using velmar::ads::AdEvent;
using velmar::ads::AdEventKind;
using velmar::ads::AdFormat;
using velmar::ads::AdNetwork;
using VelmarGame::GlobalValues;

namespace {

AdNetwork* sdk() {
    return velmar::ads::currentAdNetwork();
}

bool adsRemoved() {
    return savedValue(VelmarGame::SavedKeys::RemoveAds) == 1;
}

}  // namespace

void ApplovinAdsManager::reflect(velmar::TypeBuilder<ApplovinAdsManager>& t) {
    t.field("sdkKeyId", &ApplovinAdsManager::sdkKeyId);
    t.field("testDeviceId", &ApplovinAdsManager::testDeviceId);
    t.field("intrId", &ApplovinAdsManager::intrId);
    t.field("rewardedId", &ApplovinAdsManager::rewardedId);
}

void ApplovinAdsManager::resetLaunch() {
    Instance.reset();
    initOnce = false;
}

double ApplovinAdsManager::retryDelay(int failures) {
    return std::ldexp(1.0, std::clamp(failures, 0, kLongestRetryPower));
}

// ---- set-up -------------------------------------------------------------------------

void ApplovinAdsManager::awake() {
    Instance = velmar::Handle<ApplovinAdsManager>(this);
    AdNetwork* network = sdk();
    if (!network) return;  // a run without an ad network: no ads
    network->addInitializedHandler(velmar::handedToMainThread(
        velmar::Handle<ApplovinAdsManager>(this), &ApplovinAdsManager::OnSdkInitialized));
    network->setSdkKey(sdkKeyId);
    network->setTestDeviceAdvertisingIdentifiers({testDeviceId});
    network->initialize();
}

void ApplovinAdsManager::OnSdkInitialized(const velmar::ads::AdSdkConfiguration&) {
    // A second report, or a second wrapper, must not set the formats up twice.
    if (GlobalValues::isLowRam || initOnce) return;
    velmar::log::info("Ads Initlized");
    initOnce = true;
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void ApplovinAdsManager::listen(AdFormat format, AdEventKind kind, Handler handler) {
    AdNetwork* network = sdk();
    if (!network) return;
    // The SDK calls from its own thread: the event is handled on the main thread, in
    // arrival order; a wrapper gone by then simply misses it.
    network->addHandler(format, kind,
                        velmar::handedToMainThread(velmar::Handle<ApplovinAdsManager>(this), handler));
}

void ApplovinAdsManager::InitializeInterstitialAds() {
    listen(AdFormat::Interstitial, AdEventKind::Loaded, &ApplovinAdsManager::OnInterstitialLoadedEvent);
    listen(AdFormat::Interstitial, AdEventKind::LoadFailed,
           &ApplovinAdsManager::OnInterstitialLoadFailedEvent);
    listen(AdFormat::Interstitial, AdEventKind::Displayed,
           &ApplovinAdsManager::OnInterstitialDisplayedEvent);
    listen(AdFormat::Interstitial, AdEventKind::Clicked, &ApplovinAdsManager::OnInterstitialClickedEvent);
    listen(AdFormat::Interstitial, AdEventKind::Hidden, &ApplovinAdsManager::OnInterstitialHiddenEvent);
    listen(AdFormat::Interstitial, AdEventKind::DisplayFailed,
           &ApplovinAdsManager::OnInterstitialAdFailedToDisplayEvent);
    LoadInterstitial();
}

void ApplovinAdsManager::InitializeRewardedAds() {
    listen(AdFormat::Rewarded, AdEventKind::Loaded, &ApplovinAdsManager::OnRewardedAdLoadedEvent);
    listen(AdFormat::Rewarded, AdEventKind::LoadFailed, &ApplovinAdsManager::OnRewardedAdLoadFailedEvent);
    listen(AdFormat::Rewarded, AdEventKind::Displayed, &ApplovinAdsManager::OnRewardedAdDisplayedEvent);
    listen(AdFormat::Rewarded, AdEventKind::Clicked, &ApplovinAdsManager::OnRewardedAdClickedEvent);
    listen(AdFormat::Rewarded, AdEventKind::RevenuePaid,
           &ApplovinAdsManager::OnRewardedAdRevenuePaidEvent);
    listen(AdFormat::Rewarded, AdEventKind::Hidden, &ApplovinAdsManager::OnRewardedAdHiddenEvent);
    listen(AdFormat::Rewarded, AdEventKind::DisplayFailed,
           &ApplovinAdsManager::OnRewardedAdFailedToDisplayEvent);
    listen(AdFormat::Rewarded, AdEventKind::RewardReceived,
           &ApplovinAdsManager::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();
}

// ---- loading ------------------------------------------------------------------------

void ApplovinAdsManager::load(AdFormat format, const std::string& adUnitId, velmar::SequenceId& retry) {
    // This load replaces the waiting retry (or is its load: a sequence may stop itself).
    if (retry) stopSequence(retry);
    retry = {};
    if (AdNetwork* network = sdk()) network->load(format, adUnitId);
}

void ApplovinAdsManager::LoadInterstitial() {
    if (GlobalValues::isLowRam) return;
    load(AdFormat::Interstitial, intrId, intrRetry_);
}

void ApplovinAdsManager::LoadRewardedAd() {
    if (GlobalValues::isLowRam) return;
    load(AdFormat::Rewarded, rewardedId, rewardedRetry_);
}

velmar::Sequence ApplovinAdsManager::retryAfter(double seconds, void (ApplovinAdsManager::*reload)()) {
    co_await velmar::waitReal(seconds);
    (this->*reload)();
}

void ApplovinAdsManager::retryLater(int failures, void (ApplovinAdsManager::*reload)(),
                                    velmar::SequenceId& retry) {
    if (retry) stopSequence(retry);
    retry = startSequence(retryAfter(retryDelay(failures), reload));
}

// ---- showing ------------------------------------------------------------------------

void ApplovinAdsManager::ShowInterstitial() {
    if (GlobalValues::isLowRam || adsRemoved()) return;
    AdNetwork* network = sdk();
    if (!network) return;
    if (network->isReady(AdFormat::Interstitial, intrId)) {
        network->show(AdFormat::Interstitial, intrId);
    } else {
        LoadInterstitial();
    }
}

void ApplovinAdsManager::ShowRewarded() {
    if (GlobalValues::isLowRam) return;
    AdNetwork* network = sdk();
    if (!network) return;
    if (network->isReady(AdFormat::Rewarded, rewardedId)) {
        network->show(AdFormat::Rewarded, rewardedId);
    } else {
        LoadRewardedAd();
    }
}

// ---- interstitial events ------------------------------------------------------------

void ApplovinAdsManager::OnInterstitialLoadedEvent(const AdEvent&) {
    intrRetryAttempt = 0;
}

void ApplovinAdsManager::OnInterstitialLoadFailedEvent(const AdEvent&) {
    intrRetryAttempt += 1;
    retryLater(intrRetryAttempt, &ApplovinAdsManager::LoadInterstitial, intrRetry_);
}

void ApplovinAdsManager::OnInterstitialDisplayedEvent(const AdEvent&) {}

void ApplovinAdsManager::OnInterstitialAdFailedToDisplayEvent(const AdEvent&) {
    LoadInterstitial();
}

void ApplovinAdsManager::OnInterstitialClickedEvent(const AdEvent&) {}

void ApplovinAdsManager::OnInterstitialHiddenEvent(const AdEvent&) {
    LoadInterstitial();
}

// ---- rewarded events ----------------------------------------------------------------

void ApplovinAdsManager::OnRewardedAdLoadedEvent(const AdEvent&) {
    rewardedRetryAttempt = 0;
}

void ApplovinAdsManager::OnRewardedAdLoadFailedEvent(const AdEvent&) {
    rewardedRetryAttempt += 1;
    retryLater(rewardedRetryAttempt, &ApplovinAdsManager::LoadRewardedAd, rewardedRetry_);
}

void ApplovinAdsManager::OnRewardedAdDisplayedEvent(const AdEvent&) {}

void ApplovinAdsManager::OnRewardedAdFailedToDisplayEvent(const AdEvent&) {
    LoadRewardedAd();
}

void ApplovinAdsManager::OnRewardedAdClickedEvent(const AdEvent&) {}

void ApplovinAdsManager::OnRewardedAdHiddenEvent(const AdEvent&) {
    LoadRewardedAd();
}

void ApplovinAdsManager::OnRewardedAdReceivedRewardEvent(const AdEvent&) {
    // The reward's label and amount are the network's; what it pays is the game's.
    if (PkgManager* manager = PkgManager::Instance.get()) manager->GiveReward();
}

void ApplovinAdsManager::OnRewardedAdRevenuePaidEvent(const AdEvent&) {}

}  // namespace VelmarPkg
