// RateusManager: the rate-us dialog. The ad manager shows it in place of every fourth
// interstitial request while the game is not rated; its buttons rate the game (the store
// page opens and the dialog never comes again) or put it off (Later hides it).
//
// It lives from the first scene on across every load; a later scene's copy removes
// itself. Once "isRate" holds anything but 0, ShowRateusCanvas changes nothing, and Rate
// does not hide the dialog itself: the Rate button hides it first, then rates.
#pragma once

#include "ads/rate_us_link.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Canvas;
}

class RateusManager : public velmar::Behaviour, public VelmarPkg::RateUsLink {
public:
    static void reflect(velmar::TypeBuilder<RateusManager>& t);  // the controls

    static inline velmar::Handle<RateusManager> Instance;  // the one live dialog

    void ShowRateusCanvas(bool status) override;  // shows or hides it while not rated
    void Rate();              // time scale 1, "isRate" 1, the game's store page
    void ShowInterstitial();  // the ad manager's interstitial request
    bool shown() const;       // tests
    static void resetLaunch() { Instance.reset(); }  // a new launch (tests)

protected:
    void awake() override;
    void start() override;

private:
    velmar::Handle<velmar::Canvas> _canvas;
    bool live_ = false;  // not a copy
};
