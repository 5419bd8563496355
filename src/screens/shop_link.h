// ShopLink: the reward shop as the screens see it. The shop lives in some scenes only
// and comes with the ads and rewards part of the game; it announces coin and unlock
// changes through three events, which the menu, the level selection and the garage
// listen to while they are active. A shop derives from this link and makes itself the
// current one when it is created; with no shop in the scene the listeners subscribe to
// nothing and the screens work the same, without reward pay-outs.
#pragma once

#include "crash/mode_links.h"
#include "platform/core/event.h"

namespace VelmarGame {

class ShopLink {
public:
    virtual ~ShopLink() = default;
    static ShopLink* current() { return CurrentLink<ShopLink>::get(); }  // live shop or null
    template <class T>
    static void makeCurrent(T& shop) {  // from the shop's creation
        CurrentLink<ShopLink>::set(shop);
    }

    velmar::Event<> onCoinsUpdate;  // the coin total changed
    velmar::Event<> onCarsUnlock;   // every car was unlocked
    velmar::Event<> onLvlsUnlock;   // every level was unlocked
};

}  // namespace VelmarGame
