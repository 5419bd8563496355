// RateUsLink: the rate-us dialog as the ad manager sees it. Every fourth interstitial
// request of a launch shows the dialog instead of an ad while the game is not rated yet,
// and the counting happens only while a dialog exists. The dialog derives from this link
// and makes itself the current one when it is created; until a scene carries one, there
// is none, the ad manager does not count, and every request goes on to the ads.
#pragma once

#include "crash/mode_links.h"

namespace VelmarPkg {

class RateUsLink {
public:
    virtual ~RateUsLink() = default;
    static RateUsLink* current() { return VelmarGame::CurrentLink<RateUsLink>::get(); }
    template <class T>
    static void makeCurrent(T& dialog) {  // from the dialog's creation
        VelmarGame::CurrentLink<RateUsLink>::set(dialog);
    }

    virtual void ShowRateusCanvas(bool status) = 0;  // shows (true) or hides the dialog
};

}  // namespace VelmarPkg
