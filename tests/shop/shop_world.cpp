#include "shop/shop_world.h"

#include "screens/menu_manager.h"
#include "screens/shop_link.h"

namespace VelmarPkg::adstest {

ShopScreen makeShop(AdsWorld& w, bool withBalance) {
    ShopScreen s;
    velmar::GameObject* object = w.world.createObject("Shop");
    if (withBalance) s.balance = w.world.createObject("Balance", object)->addComponent<velmar::Text>();
    // The field is set before the shop comes alive, as a scene load sets it.
    object->setActive(false);
    s.shop = object->addComponent<ShopManager>();
    s.shop->totalCoinsText = s.balance;
    object->setActive(true);
    return s;
}

velmar::Text* makeMenu(AdsWorld& w) {
    velmar::GameObject* object = w.world.createObject("MenuManager");
    velmar::Text* coins = w.world.createObject("Coins", object)->addComponent<velmar::Text>();
    object->setActive(false);
    object->addComponent<VelmarGame::MenuManager>()->totalCoinsText = coins;
    object->setActive(true);
    return coins;
}

ShopEvents& ShopEvents::listen(AdsWorld& w) {
    return *w.world.createObject("Listener")->addComponent<ShopEvents>();
}

void ShopEvents::onEnable() {
    VelmarGame::ShopLink* shop = VelmarGame::ShopLink::current();
    if (!shop) return;
    shop->onCoinsUpdate.add(*this, [this] { heard.push_back("coins"); });
    shop->onCarsUnlock.add(*this, [this] { heard.push_back("cars"); });
    shop->onLvlsUnlock.add(*this, [this] { heard.push_back("lvls"); });
}

}  // namespace VelmarPkg::adstest
