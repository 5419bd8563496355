#include "ads/ram_detector.h"

#include "platform/app/app_services.h"
#include "state/global_values.h"

namespace VelmarPkg {

void RamDetector::reflect(velmar::TypeBuilder<RamDetector>& t) {
    t.field("pkgManager", &RamDetector::pkgManager);
    t.field("adsLoadCanvas", &RamDetector::adsLoadCanvas);
}

void RamDetector::awake() {
    const bool lowRam = velmar::services().systemMemoryMB() <= kLowMemoryMB;
    VelmarGame::GlobalValues::isLowRam = lowRam;
    if (velmar::GameObject* o = pkgManager.get()) o->setActive(!lowRam);
    if (velmar::GameObject* o = adsLoadCanvas.get()) o->setActive(!lowRam);
}

}  // namespace VelmarPkg
