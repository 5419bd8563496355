// BannerBase: the backdrop of the banner area, a canvas of its own drawn over the screens.
// It lives from the first scene on across every load (a later scene's copy removes
// itself); screens switch it on and off through their BannerCall, the driving screens
// off, so nothing covers the road or the driving controls.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Canvas;
}

namespace VelmarPkg {

class BannerBase : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<BannerBase>& t);  // the control

    static inline velmar::Handle<BannerBase> Instance;  // the one live backdrop

    void ShowBannerBase(bool isShow);  // draws the backdrop (true) or not
    bool shown() const;                // tests
    static void resetLaunch() { Instance.reset(); }  // a new launch (tests)

protected:
    void awake() override;

private:
    velmar::Handle<velmar::Canvas> canvas;
};

}  // namespace VelmarPkg
