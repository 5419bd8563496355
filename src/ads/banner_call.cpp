#include "ads/banner_call.h"

#include "ads/banner_base.h"

namespace VelmarPkg {

void BannerCall::reflect(velmar::TypeBuilder<BannerCall>& t) {
    t.field("showBanner", &BannerCall::showBanner);
    t.control("ShowBannerBase", &BannerCall::ShowBannerBase);
}

void BannerCall::onEnable() {
    ShowBannerBase(showBanner);
}

void BannerCall::ShowBannerBase(bool isShow) {
    if (BannerBase* banner = BannerBase::Instance.get()) banner->ShowBannerBase(isShow);
}

}  // namespace VelmarPkg
