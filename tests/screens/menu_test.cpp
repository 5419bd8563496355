// The main menu: its coin counter, which follows the reward shop's coin packs while the
// menu is active, and quitting.
#include <gtest/gtest.h>

#include "platform/app/app_services.h"
#include "platform/ui/text.h"
#include "screens/fake_shop.h"
#include "screens/menu_manager.h"
#include "screens/screens_world.h"

namespace VelmarGame {
namespace {

using namespace screentest;

// Builds a menu with just a manager and a coin text, then checks the text against the stored total
// and the quit request. The shop event only signals a change: the tests write the new total to the
// store first and then raise it, and the menu must read the store again.
struct Menu {
    MenuManager* manager = nullptr;
    velmar::Text* coins = nullptr;
};

Menu openMenu(ScreensWorld& s) {
    auto scope = s.build();
    Menu m;
    m.coins = s.object("Coins")->addComponent<velmar::Text>();
    m.manager = s.object("Menu")->addComponent<MenuManager>();
    m.manager->totalCoinsText = m.coins;
    return m;
}

TEST(MenuCoins, ShowsTheStoredTotalAndFollowsCoinPacksWhileActive) {
    ScreensWorld s;
    FakeShop* shop = s.object("Shop")->addComponent<FakeShop>();
    s.store->setInt("TotalEarning", 120);
    Menu m = openMenu(s);
    s.frames(1);
    EXPECT_EQ(m.coins->text(), "120");

    // Writing the store alone does not tell the menu anything; the event does, and no frame is run
    // before the text is checked.
    s.store->setInt("TotalEarning", 5120);
    shop->onCoinsUpdate.raise();
    EXPECT_EQ(m.coins->text(), "5120") << "at once";
    // The two other shop events are raised with the total unchanged, so the counter must still
    // read 5120 further down.
    shop->onCarsUnlock.raise();
    shop->onLvlsUnlock.raise();

    m.manager->gameObject().setActive(false);
    EXPECT_FALSE(shop->onCoinsUpdate.hasHandlers());
    s.store->setInt("TotalEarning", 6120);
    shop->onCoinsUpdate.raise();
    EXPECT_EQ(m.coins->text(), "5120") << "not listening while inactive";

    m.manager->gameObject().setActive(true);
    // The event is raised again after reactivation, so 6120 appears only if the menu picks up the
    // missed total by then.
    shop->onCoinsUpdate.raise();
    EXPECT_EQ(m.coins->text(), "6120");
}

TEST(MenuCoins, EmptyStoreShowsZeroAndNoShopIsNoProblem) {
    ScreensWorld s;
    Menu m = openMenu(s);
    s.frames(1);
    EXPECT_EQ(m.coins->text(), "0");
    m.manager->gameObject().setActive(false);
    m.manager->gameObject().setActive(true);
    EXPECT_EQ(MenuManager::Instance.get(), m.manager);
}

TEST(MenuQuit, AsksTheAppToQuit) {
    ScreensWorld s;
    Menu m = openMenu(s);
    s.frames(1);
    // Checked before the call so that a request left from elsewhere cannot make the test pass.
    EXPECT_FALSE(velmar::services().quitRequested());
    m.manager->QuitNow();
    EXPECT_TRUE(velmar::services().quitRequested());
}

}  // namespace
}  // namespace VelmarGame
