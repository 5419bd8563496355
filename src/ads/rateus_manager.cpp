#include "ads/rateus_manager.h"

#include "ads/persistent_service.h"
#include "ads/pkg_manager.h"
#include "ads/saved_value.h"
#include "ads/store_page.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "state/saved_keys.h"

namespace SavedKeys = VelmarGame::SavedKeys;

void RateusManager::reflect(velmar::TypeBuilder<RateusManager>& t) {
    t.control("ShowRateusCanvas", &RateusManager::ShowRateusCanvas);
    t.control("Rate", &RateusManager::Rate);
    t.control("ShowInterstitial", &RateusManager::ShowInterstitial);
}

void RateusManager::awake() {
    live_ = VelmarPkg::keepFirstService(Instance, *this);
    if (live_) makeCurrent(*this);
}

void RateusManager::start() {
    if (live_) _canvas = gameObject().getComponent<velmar::Canvas>();
}

void RateusManager::ShowRateusCanvas(bool status) {
    if (VelmarPkg::savedValue(SavedKeys::IsRate) != 0) return;
    if (velmar::Canvas* canvas = _canvas.get()) canvas->setEnabled(status);
}

// The dialog may have come while the game was slowed or paused.
void RateusManager::Rate() {
    time().setScale(1.0f);
    VelmarPkg::saveValue(SavedKeys::IsRate, 1);
    VelmarPkg::openOwnStorePage();
}

void RateusManager::ShowInterstitial() {
    if (VelmarPkg::PkgManager* ads = VelmarPkg::PkgManager::Instance.get()) ads->ShowIntrstitial();
}

bool RateusManager::shown() const {
    velmar::Canvas* canvas = _canvas.get();
    return canvas && canvas->enabled();
}
