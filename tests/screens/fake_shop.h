// A stand-in for the reward shop: it plugs into the shop link the way the real one
// will (current from its creation) so tests can raise its three events.
#pragma once

#include "platform/core/component.h"
#include "screens/shop_link.h"

namespace VelmarGame::screentest {

class FakeShop : public velmar::Behaviour, public ShopLink {
protected:
    void awake() override { makeCurrent(*this); }
};

}  // namespace VelmarGame::screentest
