// The main menu: coin counter, scene switches and quitting.
#include "screens/menu_manager.h"

#include "platform/app/app_services.h"
#include "platform/ui/text.h"
#include "screens/saved_ints.h"
#include "screens/scene_switch.h"
#include "screens/shop_link.h"
#include "state/saved_keys.h"

namespace VelmarGame {

void MenuManager::reflect(velmar::TypeBuilder<MenuManager>& t) {
    t.field("totalCoinsText", &MenuManager::totalCoinsText);
    t.field("loading", &MenuManager::loading);
    t.control("UpdateCoins", &MenuManager::UpdateCoins);
    t.control("SwitchScene", &MenuManager::SwitchScene);
    t.control("QuitNow", &MenuManager::QuitNow);
}

void MenuManager::awake() {
    Instance = velmar::Handle<MenuManager>(this);
}

// The coin counter follows coin packs only while the menu is on screen.
void MenuManager::onEnable() {
    if (ShopLink* shop = ShopLink::current())
        shop->onCoinsUpdate.add(this, &MenuManager::UpdateCoins);
}

void MenuManager::onDisable() {
    if (ShopLink* shop = ShopLink::current()) {
        shop->onCoinsUpdate.remove(this, &MenuManager::UpdateCoins);
    }
}

// Before the first coin pack the counter shows what is stored.
void MenuManager::start() {
    UpdateCoins();
}

void MenuManager::UpdateCoins() {
    if (velmar::Text* text = totalCoinsText.get()) {
        text->setText(std::to_string(SavedInts::get(SavedKeys::TotalEarning)));
    }
}

void MenuManager::SwitchScene(std::string str) {
    SceneSwitch::showOverlay(loading);
    startSequence(SwitchNow(std::move(str)));
}

velmar::Sequence MenuManager::SwitchNow(std::string sceneId) {
    return SceneSwitch::afterRealWait(SceneSwitch::kOverlayDelay, std::move(sceneId), loading);
}

void MenuManager::QuitNow() {
    velmar::services().quit();
}

}  // namespace VelmarGame
