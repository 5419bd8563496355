// The reward shop: the item asked for, the grant matched against the reward table, and
// the pay-outs with their announcements.
#include "ads/shop_manager.h"

#include <climits>
#include <string_view>

#include "ads/pkg_manager.h"
#include "ads/saved_value.h"
#include "platform/app/log.h"
#include "platform/ui/text.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

using VelmarGame::GlobalValues;
namespace SavedKeys = VelmarGame::SavedKeys;

namespace {

// The shop's items by reward type, in the order a grant is matched against them.
struct RewardItem {
    std::string_view rewardType;
    void (*payOut)(ShopManager& shop);
};

constexpr RewardItem kItems[] = {
    {"rads", [](ShopManager& shop) { shop.RemoveAds(); }},
    {"1000", [](ShopManager& shop) { shop.CoinsPack(1000); }},
    {"5000", [](ShopManager& shop) { shop.CoinsPack(5000); }},
    {"10000", [](ShopManager& shop) { shop.CoinsPack(10000); }},
    {"ulvls", [](ShopManager& shop) { shop.AllLvls(); }},
    {"ucars", [](ShopManager& shop) { shop.AllCars(); }},
};

void raiseIfHeard(velmar::Event<>& event) {
    if (event.hasHandlers()) event.raise();
}

}  // namespace

void ShopManager::reflect(velmar::TypeBuilder<ShopManager>& t) {
    t.field("totalCoinsText", &ShopManager::totalCoinsText);
    t.control("ShowReward", &ShopManager::ShowReward);
    t.control("RemoveAds", &ShopManager::RemoveAds);
    t.control("CoinsPack", &ShopManager::CoinsPack);
    t.control("AllLvls", &ShopManager::AllLvls);
    t.control("AllCars", &ShopManager::AllCars);
    t.control("Everything", &ShopManager::Everything);
}

void ShopManager::awake() {
    Instance = velmar::Handle<ShopManager>(this);
    makeCurrent(*this);
}

// A grant that arrives while the player is elsewhere pays nothing here.
void ShopManager::onEnable() {
    VelmarPkg::PkgManager::grantReward.add(this, &ShopManager::GiveReward);
}

// Until the first coin pack the balance shows what is stored.
void ShopManager::start() {
    showBalance(VelmarPkg::savedValue(SavedKeys::TotalEarning));
}

void ShopManager::onDisable() {
    VelmarPkg::PkgManager::grantReward.remove(this, &ShopManager::GiveReward);
}

// Without an ad manager (a low-memory device) the type is still written, and no ad
// comes.
void ShopManager::ShowReward(std::string sValue) {
    GlobalValues::rewardType = std::move(sValue);
    if (VelmarPkg::PkgManager* ads = VelmarPkg::PkgManager::Instance.get()) ads->ShowRewarded();
}

void ShopManager::GiveReward() {
    for (const RewardItem& item : kItems) {
        if (GlobalValues::rewardType == item.rewardType) {
            item.payOut(*this);
            return;
        }
    }
}

void ShopManager::RemoveAds() {
    VelmarPkg::saveValue(SavedKeys::RemoveAds, 1);
    velmar::log::info("Remove Ads");
}

// The balance stops at the largest value the store holds rather than wrapping round to
// a negative one.
void ShopManager::CoinsPack(int coins) {
    const long long sum = static_cast<long long>(VelmarPkg::savedValue(SavedKeys::TotalEarning)) + coins;
    const int balance = static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
    VelmarPkg::saveValue(SavedKeys::TotalEarning, balance);
    showBalance(balance);
    raiseIfHeard(onCoinsUpdate);
}

void ShopManager::showBalance(int balance) {
    if (velmar::Text* text = totalCoinsText.get()) text->setText(std::to_string(balance));
}

void ShopManager::AllLvls() {
    VelmarPkg::saveValue(SavedKeys::AllLvls, 1);
    raiseIfHeard(onLvlsUnlock);
}

void ShopManager::AllCars() {
    VelmarPkg::saveValue(SavedKeys::AllCars, 1);
    raiseIfHeard(onCarsUnlock);
}

void ShopManager::Everything() {
    RemoveAds();
    AllCars();
    AllLvls();
}
