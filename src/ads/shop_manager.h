// ShopManager: the reward shop, whose items are paid for by watching a rewarded ad.
//
// A shop button names its item by a reward type and calls ShowReward, which writes the
// type into GlobalValues.rewardType and asks the ad manager for a rewarded ad. When the
// network reports the reward earned, the grant reaches GiveReward (subscribed only while
// the shop's object is active), which pays out the first item whose type matches the
// pending one exactly: interstitials switched off ("rads"), a coin pack ("1000", "5000",
// "10000"), every level ("ulvls") or every car ("ucars"). Any other type, such as free
// mode's "ucar" or the launch value "doublecoins", pays nothing. The reward type is not
// cleared, so a rewarded ad that comes in an interstitial slot later pays the last item
// again, as the ad manager's rule has it.
//
// Everything paid is written to the store in the frame of the grant, so the frame's one
// commit saves a pay-out whole or not at all. The shop announces coin and unlock changes
// through the shop link's three events, which the menu, the level selection and the
// garage listen to while they are on screen. A shop belongs to its scene; it must come
// before the screen's manager in the scene file, so that it is the current shop when the
// manager subscribes.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "screens/shop_link.h"

namespace velmar {
class Text;
}

class ShopManager : public velmar::Behaviour, public VelmarGame::ShopLink {
public:
    static void reflect(velmar::TypeBuilder<ShopManager>& t);  // scene field and controls

    static inline velmar::Handle<ShopManager> Instance;  // the shop created last

    velmar::Handle<velmar::Text> totalCoinsText;  // the shop's coin balance, if it shows one

    void ShowReward(std::string sValue);  // a rewarded ad for the item sValue
    void RemoveAds();                     // no more interstitials
    void CoinsPack(int coins);            // coins added to the balance
    void AllLvls();                       // every level open
    void AllCars();                       // every car owned
    void Everything();                    // the three unlocks, no coins

    static void resetLaunch() { Instance.reset(); }  // a new launch (tests)

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void showBalance(int balance);
    void GiveReward();  // the grant handler
};
