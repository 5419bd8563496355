// The pieces of a screen the shop tests put in the ads tests' world: a shop with its
// balance text, the real menu manager with its coin counter, and a listener that notes
// the shop's three events in the order they come.
#pragma once

#include <string>
#include <vector>

#include "ads/ads_world.h"
#include "ads/shop_manager.h"
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace VelmarPkg::adstest {

struct ShopScreen {
    ShopManager* shop = nullptr;
    velmar::Text* balance = nullptr;  // null for a shop without a balance text
};

// A shop on an active object of its own, created now (before the screen's manager).
ShopScreen makeShop(AdsWorld& w, bool withBalance = true);

// The real menu manager with its coin counter, created now.
velmar::Text* makeMenu(AdsWorld& w);

// Notes "coins", "cars" and "lvls" as the current shop raises its events.
class ShopEvents : public velmar::Behaviour {
public:
    std::vector<std::string> heard;
    static ShopEvents& listen(AdsWorld& w);

protected:
    void onEnable() override;
};

}  // namespace VelmarPkg::adstest
