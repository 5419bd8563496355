#include "ads/banner_call.h"

#include "ads/banner_base.h"
#include "ads/pkg_manager.h"
#include "ads/saved_value.h"
#include "state/saved_keys.h"

namespace VelmarPkg {

void BannerCall::reflect(velmar::TypeBuilder<BannerCall>& t) {
    t.field("showBanner", &BannerCall::showBanner);
    t.control("ShowBannerBase", &BannerCall::ShowBannerBase);
}

void BannerCall::onEnable() {
    ShowBannerBase(showBanner);
}

void BannerCall::ShowBannerBase(bool isShow) {
    BannerBase* banner = BannerBase::Instance.get();
    if (!banner) return;
    const bool adsCome = PkgManager::Instance && savedValue(VelmarGame::SavedKeys::RemoveAds) != 1;
    banner->ShowBannerBase(isShow && adsCome);
}

}  // namespace VelmarPkg
