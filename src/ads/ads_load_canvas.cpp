#include "ads/ads_load_canvas.h"

#include "ads/persistent_service.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "state/global_values.h"

namespace VelmarPkg {

void AdsLoadCanvas::reflect(velmar::TypeBuilder<AdsLoadCanvas>& t) {
    t.control("ShowCanvas", &AdsLoadCanvas::ShowCanvas);
}

void AdsLoadCanvas::awake() {
    if (VelmarGame::GlobalValues::isLowRam) return;
    live_ = keepFirstService(Instance, *this);
}

void AdsLoadCanvas::start() {
    if (live_) _canvas = gameObject().getComponent<velmar::Canvas>();
}

void AdsLoadCanvas::ShowCanvas(bool status) {
    if (velmar::Canvas* canvas = _canvas.get()) canvas->setEnabled(status);
}

bool AdsLoadCanvas::shown() const {
    velmar::Canvas* canvas = _canvas.get();
    return canvas && canvas->enabled();
}

}  // namespace VelmarPkg
