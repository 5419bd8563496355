// GarageManager: the garage. The player browses the cars one at a time with two arrows
// (at most one change a second), buys a locked car with coins, and paints an owned car
// from a palette whose slots are bought one by one; the car on show becomes the car
// crash mode drives. Coins, bought cars and bought slots are kept in the settings
// store; the paint itself tints the car's shared materials for the rest of the run and
// is not stored. Leaving the garage on a car that is not bought leaves the last owned
// car shown as the one to drive. The class keeps the name the scenes bind to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/sequence.h"
#include "platform/render/material.h"

namespace velmar {
class Text;
}

class Specs;

namespace VelmarGame {

class GarageManager : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<GarageManager>& t);  // scene fields and controls

    static constexpr int kStartingCoins = 500;            // a new player's coins
    static constexpr float kCarShowHeight = 1.3f;         // where a car model is put on show
    static constexpr double carChangeDelayTime = 1.0;     // seconds between two car changes
    static constexpr const char* kLockName = "Lock";      // a slot's and the buy button's lock
    static constexpr const char* kPriceName = "Price";    // the price label on a paint lock
    static constexpr std::size_t kPaintPallet = 0;        // pallets[0]: paint, slots "NNColor"
    static constexpr std::size_t kWheelPallet = 1;        // pallets[1]: wheels, slots "NNWheel"

    static inline velmar::Handle<GarageManager> Instance;  // the garage created last

    std::vector<velmar::Handle<velmar::GameObject>> cars;     // the car models, by car number
    std::vector<velmar::Handle<velmar::GameObject>> pallets;  // children: the palette's slots
    std::vector<velmar::Handle<velmar::Material>> carBodyMats;       // per car: painted
    std::vector<velmar::Handle<velmar::Material>> carBodyMatsOther;  // per car: painted too
    std::vector<int> carPrice;    // per car, coins
    std::vector<int> paintPrice;  // per paint slot, coins
    std::vector<int> wheelPrice;  // per wheel slot; wheels are not sold
    velmar::Handle<velmar::GameObject> leftArrowBtn;
    velmar::Handle<velmar::GameObject> rightArrowBtn;
    velmar::Handle<velmar::GameObject> buyBtn;        // shown for a locked car; has a "Lock"
    velmar::Handle<velmar::Text> buyText;             // the price of the car on show
    velmar::Handle<velmar::GameObject> carDesignBtns;  // shown for an owned car
    velmar::Handle<velmar::Text> totalCoinText;
    velmar::Handle<velmar::GameObject> loading;               // overlay shown by SwitchScene
    velmar::Handle<velmar::GameObject> unlockVehiclesBtnObj;  // offers the all-cars reward
    velmar::Handle<Specs> specs;  // follows every accepted car change

    int carNo = 0;                                  // the car on show
    velmar::Handle<velmar::GameObject> currentActiveCar;  // its model
    velmar::Handle<velmar::GameObject> pallet;            // the palette opened last
    double lastCarChangeTime = 0;                   // game time of the last accepted change

    void UpdateCoins();                      // shows the stored coin total
    void ChangeCar(std::string btnId);       // "right": the next car, anything else the one before
    void BuyCar();                           // buys the car on show, or shakes the lock
    void HandlePallet(std::string palletStatus);  // "show" or hide the pressed tab's palette
    void ChangeCarColor();                   // the pressed slot's colour, or buys its lock
    void HandleLock(velmar::GameObject& clickedBtn, std::string_view palletId,
                    const std::vector<int>& priceList);  // buys one palette slot
    void ChangeCarWheel();                   // wheels change nothing yet
    void UnlockCars();                       // the all-cars reward was granted
    void Drive();                            // crash mode's level selection, with this car
    void SwitchScene(std::string str);       // overlay, then scene `str`
    velmar::Sequence SwitchNow(std::string sceneId);  // 0.2 s real time, then the load
    void Exit();                             // ends the application

    int lastOwnedCar() const { return lastOwnedCar_; }  // the owned car shown last

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    void ShowCar();        // the models, arrows, buy and design buttons for carNo
    void RefreshLocks();   // every palette's locks for carNo
    bool SlotBought(std::size_t palette, int slot) const;  // its lock stays off
    void LabelPrices();    // each paint lock shows its price
    void ShakeLock();

    int lastOwnedCar_ = 0;
    velmar::Vec3 lockRest_{0, 0, 0};  // where the buy button's lock sits when still
};

}  // namespace VelmarGame
