#include "ads/menu.h"

#include "ads/pkg_manager.h"

namespace VelmarPkg {

void Menu::reflect(velmar::TypeBuilder<Menu>& t) {
    t.control("ShowBanner", &Menu::ShowBanner);
    t.control("ShowIntrstitial", &Menu::ShowIntrstitial);
    t.control("ShowRewarded", &Menu::ShowRewarded);
}

void Menu::ShowBanner() {}

void Menu::ShowIntrstitial() {
    if (PkgManager* ads = PkgManager::Instance.get()) ads->ShowIntrstitial();
}

void Menu::ShowRewarded() {
    if (PkgManager* ads = PkgManager::Instance.get()) ads->ShowRewarded();
}

}  // namespace VelmarPkg
