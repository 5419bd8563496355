#include "ads/banner_base.h"

#include "ads/persistent_service.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace VelmarPkg {

void BannerBase::reflect(velmar::TypeBuilder<BannerBase>& t) {
    t.control("ShowBannerBase", &BannerBase::ShowBannerBase);
}

void BannerBase::awake() {
    if (keepFirstService(Instance, *this)) canvas = gameObject().getComponent<velmar::Canvas>();
}

void BannerBase::ShowBannerBase(bool isShow) {
    if (velmar::Canvas* c = canvas.get()) c->setEnabled(isShow);
}

bool BannerBase::shown() const {
    velmar::Canvas* c = canvas.get();
    return c && c->enabled();
}

}  // namespace VelmarPkg
