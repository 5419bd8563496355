// Menu: ad requests for a screen's buttons. ShowIntrstitial and ShowRewarded go to the ad
// manager when the launch has one; ShowBanner does nothing (the game has no banner ads:
// the banner area is BannerBase's backdrop).
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarPkg {

class Menu : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<Menu>& t);  // the controls

    void ShowBanner();       // nothing
    void ShowIntrstitial();  // the ad manager's interstitial request
    void ShowRewarded();     // the ad manager's rewarded ad
};

}  // namespace VelmarPkg
