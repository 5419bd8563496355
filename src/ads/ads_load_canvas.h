// AdsLoadCanvas: the ad-loading overlay (a dimmed screen with a spinner and "Loading
// ad…") that PkgManager shows while it asks for an ad. It lives from the first scene on
// across every load; a later scene's copy removes itself. What it shows is scene data:
// the canvas on its own object, drawn above every screen, disabled until shown.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Canvas;
}

namespace VelmarPkg {

class AdsLoadCanvas : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<AdsLoadCanvas>& t);  // the control

    static inline velmar::Handle<AdsLoadCanvas> Instance;  // the live overlay

    void ShowCanvas(bool status);  // draws the overlay (true) or not
    bool shown() const;            // tests
    static void resetLaunch() { Instance.reset(); }  // a new launch (tests)

protected:
    void awake() override;
    void start() override;

private:
    velmar::Handle<velmar::Canvas> _canvas;
    bool live_ = false;  // not low memory, not a copy
};

}  // namespace VelmarPkg
