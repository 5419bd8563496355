// RamDetector: the low-memory check of the first scene. On a device reporting 2048 MB of
// system memory or less (2048 itself counts as low) the ad manager's object and the
// ad-loading overlay stay switched off, so the whole launch has no ads, no analytics
// and no ad network at all; otherwise it switches them on. It runs before them: their
// objects are inactive in the scene until it decides.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace VelmarPkg {

class RamDetector : public velmar::Behaviour {
public:
    static constexpr int kLowMemoryMB = 2048;  // at or below: no ads

    static void reflect(velmar::TypeBuilder<RamDetector>& t);  // scene fields

    velmar::Handle<velmar::GameObject> pkgManager;     // the object with PkgManager
    velmar::Handle<velmar::GameObject> adsLoadCanvas;  // the object with AdsLoadCanvas

protected:
    void awake() override;
};

}  // namespace VelmarPkg
