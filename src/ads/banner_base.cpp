#include "ads/banner_base.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace VelmarPkg {

void BannerBase::reflect(velmar::TypeBuilder<BannerBase>& t) {
    t.control("ShowBannerBase", &BannerBase::ShowBannerBase);
}

void BannerBase::awake() {
    if (Instance) {
        world().destroy(&gameObject());
        return;
    }
    Instance = velmar::Handle<BannerBase>(this);
    world().makePersistent(&gameObject());
    canvas = gameObject().getComponent<velmar::Canvas>();
}

void BannerBase::ShowBannerBase(bool isShow) {
    if (velmar::Canvas* c = canvas.get()) c->setEnabled(isShow);
}

bool BannerBase::shown() const {
    velmar::Canvas* c = canvas.get();
    return c && c->enabled();
}

}  // namespace VelmarPkg
