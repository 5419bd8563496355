// PkgManager: the one entry point through which the screens ask for ads.
//
// An interstitial request may show the rate-us dialog instead (every fourth request of a
// launch while a dialog exists and the game is not rated), ends at once when interstitials
// were switched off ("RemoveAds" 1), and otherwise starts the ad sequence: the ad-loading
// overlay for one second of real time, then the ad slot (every third slot a rewarded ad
// instead of an interstitial), then half a second more before the overlay goes. The waits
// are real time, so a paused or slowed game (time scale 0 or 0.1) still gets its ad.
//
// A rewarded ad's earned reward reaches the screens through grantReward: each screen
// that offers one subscribes while it is active and pays out when GlobalValues.rewardType
// is one of its own types.
//
// The manager also answers the game's analytics seam (AdManagerLink): the level start,
// win and fail events go to FirebaseManager. It lives on a persistent object of the first
// scene; on a device with 2048 MB of memory or less it never comes up (RamDetector).
#pragma once

#include "crash/mode_links.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace VelmarPkg {

class ApplovinAdsManager;

class PkgManager : public velmar::Behaviour, public VelmarGame::AdManagerLink {
public:
    static constexpr int kTargetFrameRate = 60;
    static constexpr int kRateUsEvery = 4;       // the dialog's share of interstitial requests
    static constexpr int kRewardedEvery = 3;     // every third ad slot is a rewarded ad
    static constexpr double kBeforeAdSeconds = 1.0;  // overlay before the slot, real time
    static constexpr double kAfterAdSeconds = 0.5;   // and after it

    static void reflect(velmar::TypeBuilder<PkgManager>& t);  // showLogs and the controls

    using GrantReward = velmar::Event<>;
    static inline velmar::Handle<PkgManager> Instance;  // stays empty on low-memory devices
    static inline GrantReward grantReward;  // a rewarded ad has earned its reward

    bool showLogs = true;  // the game's log on (true) or off, from start-up

    void ShowIntrstitial();  // an interstitial request: see the top of the file
    void ShowRewarded();     // a rewarded ad; the caller set GlobalValues.rewardType first
    void GiveReward();       // the network says a rewarded ad earned its reward

    int rateUsCount() const { return rateUsCounter; }  // tests
    int adCount() const { return adCounter; }
    static void resetLaunch();  // a new launch: no manager, no grant handlers (tests)

    void sendLevelStart() override;
    void sendLevelWin() override;
    void sendLevelFail() override;

protected:
    void awake() override;
    void start() override;

private:
    velmar::Sequence ShowIntrstitialNow();

    velmar::Handle<ApplovinAdsManager> applovinAdsManager;  // taken once, at start-up
    int rateUsCounter = 0;
    int adCounter = 0;
    bool live_ = false;  // this is the manager in charge (not low memory, not a copy)
};

}  // namespace VelmarPkg
