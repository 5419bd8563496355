// AdsCall: the ad, analytics and link hooks that a screen's buttons and panels call.
//
// On a panel whose isShowIntr is set it asks for an interstitial each time the panel is
// shown (the result screen's panels carry one). Its controls ask for an interstitial or
// a rewarded ad (the pending reward type left as it is), send the gameplay events
// "_start", "_win" and "_fail", open the developer's store page, the game's own store
// page (without counting the game as rated, so the rate-us dialog keeps coming) and the
// privacy policy, and switch interstitials off. Every ad and analytics hook does nothing
// on a launch without the ad manager (a low-memory device).
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace VelmarPkg {

class AdsCall : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<AdsCall>& t);  // scene field and controls

    static inline velmar::Handle<AdsCall> Instance;  // the last one created; nothing reads it

    bool isShowIntr = false;  // an interstitial whenever the object becomes active

    void ShowInterstitial();  // the ad manager's interstitial request
    void HandleRewarded();    // the ad manager's rewarded ad, for the pending reward type
    void StartEvent();        // gameplay event "_start" + the current level
    void WinEvent();          // "_win" + the current level
    void FailEvent();         // "_fail" + the current level
    void MoreGames();         // the developer's store page
    void RateUs();            // the game's store page; "isRate" untouched
    void PrivacyPolicy();     // the privacy-policy document
    void RemoveAds();         // "RemoveAds" 1: no more interstitials

    static void resetLaunch() { Instance.reset(); }  // a new launch (tests)

protected:
    void awake() override;
    void onEnable() override;

private:
    static void gameplayEvent(const char* name);
};

}  // namespace VelmarPkg
