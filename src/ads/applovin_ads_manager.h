// ApplovinAdsManager: the one class that talks to the ad network SDK. It sets the SDK up
// (key, test device, initialise), keeps one interstitial and one rewarded ad loaded, shows
// them when PkgManager asks and passes an earned reward on to PkgManager.GiveReward. It
// knows nothing of pacing, rate-us prompts or reward types.
//
// The SDK reports on a thread of its own; every handler here first hands its event to
// the main thread (main_thread_queue.h), in the order the events arrived, and acts there.
//
// A failed load is tried again after 2^min(6, failures) seconds of real time (2, 4, 8 ...
// 64): players expect an ad to come back after a network blip. Rewarded loads count
// their failures the same way. Any other load of the format cancels the waiting retry.
//
// The SDK key, the test device and the two ad units are the account's, set in the scene.
#pragma once

#include <string>

#include "platform/ads_sdk/ad_network.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace VelmarPkg {

class ApplovinAdsManager : public velmar::Behaviour {
public:
    static constexpr int kLongestRetryPower = 6;  // retries wait at most 2^6 = 64 s

    static void reflect(velmar::TypeBuilder<ApplovinAdsManager>& t);  // scene fields

    static inline velmar::Handle<ApplovinAdsManager> Instance;  // the last one created

    std::string sdkKeyId;                       // the account's SDK key
    std::string testDeviceId;                   // advertising id of one test device
    std::string intrId = "YOUR_AD_UNIT_ID";     // the interstitial's ad unit
    std::string rewardedId = "YOUR_AD_UNIT_ID";  // the rewarded ad's ad unit

    void ShowInterstitial();  // shows the loaded interstitial, or starts loading one
    void ShowRewarded();      // the same for the rewarded ad, whatever "RemoveAds" holds
    void InitializeInterstitialAds();  // handlers, then the first load
    void InitializeRewardedAds();

    int intrRetryAttemptCount() const { return intrRetryAttempt; }  // tests
    int rewardedRetryAttemptCount() const { return rewardedRetryAttempt; }
    static bool initialisedOnce() { return initOnce; }
    static void resetLaunch();  // a new launch: no wrapper, formats not set up (tests)

    // Seconds before a failed load is tried again, after `failures` failures in a row.
    static double retryDelay(int failures);

protected:
    void awake() override;

private:
    void OnSdkInitialized(const velmar::ads::AdSdkConfiguration& configuration);
    void LoadInterstitial();
    void LoadRewardedAd();
    void OnInterstitialLoadedEvent(const velmar::ads::AdEvent& e);
    void OnInterstitialLoadFailedEvent(const velmar::ads::AdEvent& e);
    void OnInterstitialDisplayedEvent(const velmar::ads::AdEvent& e);
    void OnInterstitialAdFailedToDisplayEvent(const velmar::ads::AdEvent& e);
    void OnInterstitialClickedEvent(const velmar::ads::AdEvent& e);
    void OnInterstitialHiddenEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdLoadedEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdLoadFailedEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdDisplayedEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdFailedToDisplayEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdClickedEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdHiddenEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdReceivedRewardEvent(const velmar::ads::AdEvent& e);
    void OnRewardedAdRevenuePaidEvent(const velmar::ads::AdEvent& e);

    using Handler = void (ApplovinAdsManager::*)(const velmar::ads::AdEvent&);
    // Registers `handler` for the SDK event, handed to the main thread first.
    void listen(velmar::ads::AdFormat format, velmar::ads::AdEventKind kind, Handler handler);
    // A load of the format, cancelling its waiting retry.
    void load(velmar::ads::AdFormat format, const std::string& adUnitId, velmar::SequenceId& retry);
    // After a failed load: wait, then load again.
    void retryLater(int failures, void (ApplovinAdsManager::*reload)(), velmar::SequenceId& retry);
    velmar::Sequence retryAfter(double seconds, void (ApplovinAdsManager::*reload)());

    int intrRetryAttempt = 0;
    static inline bool initOnce = false;
    int rewardedRetryAttempt = 0;
    velmar::SequenceId intrRetry_;
    velmar::SequenceId rewardedRetry_;
};

}  // namespace VelmarPkg
