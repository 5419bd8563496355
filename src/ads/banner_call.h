// BannerCall: a screen's switch for the banner backdrop. The backdrop lives on from the
// first scene, where a screen's scene file cannot reach it, so each screen carries one
// of these: when its object becomes active it shows the backdrop or hides it, as
// showBanner says (the driving screens hide it), and ShowBannerBase is there for
// buttons and panel events. The space is kept only where an ad could come: a launch
// without the ad manager (a low-memory device) or with ads switched off ("RemoveAds" 1,
// the shop's "No ads") shows no backdrop. Without a backdrop it does nothing.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarPkg {

class BannerCall : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<BannerCall>& t);  // scene field and control

    bool showBanner = true;  // the backdrop on this screen

    void ShowBannerBase(bool isShow);  // the backdrop's own switch, as above

protected:
    void onEnable() override;
};

}  // namespace VelmarPkg
