// The garage: browsing, buying, painting and leaving.
#include "garage/garage_manager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "garage/car_ownership.h"
#include "garage/specs.h"
#include "platform/app/app_services.h"
#include "platform/app/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/tween/tweens.h"
#include "platform/tween/typed_tweens.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/saved_ints.h"
#include "screens/scene_switch.h"
#include "screens/shop_link.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarGame {

namespace {

constexpr float kPaintTime = 0.3f;          // seconds a paint job takes to cover the car
constexpr float kSlotPopTime = 0.5f;        // seconds a palette slot takes to pop up or go
constexpr float kSlotStagger = 1.0f / 15;   // slots pop up one after the other
constexpr float kSlotDelay = 0.001f;        // every pop waits at least this long
constexpr float kShakeTime = 0.2f;          // the buy lock's shake when coins are short
constexpr float kShakeStrength = 0.5f;
constexpr const char* kCrashScene = "Gameplay";
constexpr const char* kLevelSelection = "LevelSelection";

// The index a palette control carries in the first two characters of its name ("03Color"
// is slot 3, "01Wheels" the wheel tab).
std::optional<int> leadingIndex(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + 2, value);
    if (error != std::errc() || end != name.data() + 2 || value < 0) return std::nullopt;
    return value;
}

velmar::GameObject* selectedControl(std::string_view what) {
    velmar::GameObject* selected = velmar::eventSystem().currentSelected().get();
    if (!selected) velmar::log::warn("GarageManager: " + std::string(what) + " with nothing selected");
    return selected;
}

// Coins left after paying `price`; only called with coins >= price, so it is never
// negative for a real price and never wraps for an odd one.
int coinsAfter(int coins, int price) {
    const std::int64_t left = std::int64_t(coins) - price;
    return static_cast<int>(std::clamp<std::int64_t>(left, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

void show(const velmar::Handle<velmar::GameObject>& object, bool shown) {
    if (velmar::GameObject* o = object.get()) o->setActive(shown);
}

}  // namespace

void GarageManager::reflect(velmar::TypeBuilder<GarageManager>& t) {
    t.field("cars", &GarageManager::cars);
    t.field("pallets", &GarageManager::pallets);
    t.field("carBodyMats", &GarageManager::carBodyMats);
    t.field("carBodyMatsOther", &GarageManager::carBodyMatsOther);
    t.field("carPrice", &GarageManager::carPrice, {0, 1e9});
    t.field("paintPrice", &GarageManager::paintPrice, {0, 1e9});
    t.field("wheelPrice", &GarageManager::wheelPrice, {0, 1e9});
    t.field("leftArrowBtn", &GarageManager::leftArrowBtn);
    t.field("rightArrowBtn", &GarageManager::rightArrowBtn);
    t.field("buyBtn", &GarageManager::buyBtn);
    t.field("buyText", &GarageManager::buyText);
    t.field("carDesignBtns", &GarageManager::carDesignBtns);
    t.field("totalCoinText", &GarageManager::totalCoinText);
    t.field("loading", &GarageManager::loading);
    t.field("unlockVehiclesBtnObj", &GarageManager::unlockVehiclesBtnObj);
    t.field("specs", &GarageManager::specs);
    t.control("UpdateCoins", &GarageManager::UpdateCoins);
    t.control("ChangeCar", &GarageManager::ChangeCar);
    t.control("BuyCar", &GarageManager::BuyCar);
    t.control("HandlePallet", &GarageManager::HandlePallet);
    t.control("ChangeCarColor", &GarageManager::ChangeCarColor);
    t.control("ChangeCarWheel", &GarageManager::ChangeCarWheel);
    t.control("UnlockCars", &GarageManager::UnlockCars);
    t.control("Drive", &GarageManager::Drive);
    t.control("SwitchScene", &GarageManager::SwitchScene);
    t.control("Exit", &GarageManager::Exit);
}

// ---- set-up ---------------------------------------------------------------------------

void GarageManager::awake() {
    Instance = velmar::Handle<GarageManager>(this);
}

// The all-cars reward may be granted while the garage is on screen.
void GarageManager::onEnable() {
    if (ShopLink* shop = ShopLink::current()) shop->onCarsUnlock.add(this, &GarageManager::UnlockCars);
}

void GarageManager::onDisable() {
    if (ShopLink* shop = ShopLink::current()) {
        shop->onCarsUnlock.remove(this, &GarageManager::UnlockCars);
    }
}

void GarageManager::start() {
    if (!SavedInts::has(SavedKeys::TotalEarning)) {
        SavedInts::set(SavedKeys::TotalEarning, kStartingCoins);
    }
    show(unlockVehiclesBtnObj, SavedInts::get(SavedKeys::AllCars) != 1);
    // The garage always opens on car 0, whatever was chosen before.
    GlobalValues::selectedCar = 0;
    if (velmar::GameObject* lock = buyBtn ? buyBtn->findChild(kLockName) : nullptr) {
        lockRest_ = lock->transform().localPosition();
    }
    ShowCar();
    LabelPrices();
    UpdateCoins();
}

void GarageManager::LabelPrices() {
    velmar::GameObject* paint = kPaintPallet < pallets.size() ? pallets[kPaintPallet].get() : nullptr;
    if (!paint) return;
    for (std::size_t p = 0; p < paint->childCount() && p < paintPrice.size(); ++p) {
        velmar::GameObject* lock = paint->child(p)->findChild(kLockName);
        velmar::GameObject* label = lock ? lock->findChild(kPriceName) : nullptr;
        if (velmar::Text* text = label ? label->getComponent<velmar::Text>() : nullptr) {
            text->setText(std::to_string(paintPrice[p]));
        }
    }
}

void GarageManager::UpdateCoins() {
    if (velmar::Text* text = totalCoinText.get()) {
        text->setText(std::to_string(SavedInts::get(SavedKeys::TotalEarning)));
    }
}

// ---- browsing -------------------------------------------------------------------------

// Presses inside a second of the last accepted change are dropped, not queued.
void GarageManager::ChangeCar(std::string btnId) {
    const double now = time().gameTime();
    if (!(now > lastCarChangeTime + carChangeDelayTime)) return;
    const int next = carNo + (btnId == "right" ? 1 : -1);
    // The arrows hide at the ends; a change past them (a key held on) goes nowhere.
    if (next < 0 || next >= static_cast<int>(cars.size())) return;
    lastCarChangeTime = now;
    const bool forward = next > carNo;
    carNo = next;
    ShowCar();
    if (Specs* shown = specs.get()) shown->HandleSpecs(forward ? "right" : "left");
}

void GarageManager::ShowCar() {
    for (const auto& handle : cars) {
        velmar::GameObject* model = handle.get();
        if (!model) continue;
        model->setActive(false);
        velmar::Vec3 at = model->transform().position();
        model->transform().setPosition({at.x, kCarShowHeight, at.z});
    }
    const auto index = static_cast<std::size_t>(carNo);
    currentActiveCar = index < cars.size() ? cars[index] : velmar::Handle<velmar::GameObject>{};
    if (velmar::GameObject* model = currentActiveCar.get()) model->setActive(true);
    // Browsing chooses the car even before it is bought; leaving the garage settles it.
    GlobalValues::selectedCar = carNo;
    show(leftArrowBtn, carNo != 0);
    show(rightArrowBtn, carNo < static_cast<int>(cars.size()) - 1);
    const int unlock = CarOwnership::unlockValue(carNo);
    show(buyBtn, carNo > 0 && unlock != 1);
    if (velmar::Text* price = buyText.get(); price && index < carPrice.size()) {
        price->setText(std::to_string(carPrice[index]));
    }
    show(carDesignBtns, unlock != 0 || carNo == 0);
    if (CarOwnership::owned(carNo)) lastOwnedCar_ = carNo;
    // A palette left open shows the slots of the car on show, not of the last one.
    RefreshLocks();
}

// ---- buying ---------------------------------------------------------------------------

void GarageManager::BuyCar() {
    const auto index = static_cast<std::size_t>(carNo);
    if (index >= carPrice.size()) {
        velmar::log::error("GarageManager: no price for car " + std::to_string(carNo));
        return;
    }
    const int price = carPrice[index];
    const int coins = SavedInts::get(SavedKeys::TotalEarning);
    if (coins < price) {
        ShakeLock();
        return;
    }
    show(buyBtn, false);
    SavedInts::set(SavedKeys::TotalEarning, coinsAfter(coins, price));
    UpdateCoins();
    SavedInts::set(SavedKeys::unlockCar(carNo), 1);
    show(carDesignBtns, true);
    lastOwnedCar_ = carNo;
}

// A press while the lock still shakes starts again from where it rests, so quick presses
// never walk it off its place.
void GarageManager::ShakeLock() {
    velmar::GameObject* lock = buyBtn ? buyBtn->findChild(kLockName) : nullptr;
    if (!lock) return;
    velmar::Tweens& tweens = velmar::Tweens::of(world());
    tweens.kill(lock->transform());
    lock->transform().setLocalPosition(lockRest_);
    velmar::ShakeOptions options;
    options.vibrato = 10;
    options.randomness = 90;
    options.snapping = false;
    options.fadeOut = true;
    tweens.shakePosition(lock->transform(), kShakeTime, kShakeStrength, options)
        .ease(velmar::Ease::Linear);
}

// ---- palettes -------------------------------------------------------------------------

bool GarageManager::SlotBought(std::size_t palette, int slot) const {
    if (palette == kPaintPallet) {
        // Car n comes with its first n + 1 colours.
        return slot <= carNo ||
               SavedInts::get(SavedKeys::paletteSlot(slot, SavedKeys::PaletteColor, carNo)) == 1;
    }
    if (palette == kWheelPallet) {
        return SavedInts::get(SavedKeys::paletteSlot(slot, SavedKeys::PaletteWheel, carNo)) == 1;
    }
    return false;
}

void GarageManager::RefreshLocks() {
    for (std::size_t i = 0; i < pallets.size(); ++i) {
        velmar::GameObject* palette = pallets[i].get();
        if (!palette) continue;
        for (std::size_t p = 0; p < palette->childCount(); ++p) {
            if (velmar::GameObject* lock = palette->child(p)->findChild(kLockName)) {
                lock->setActive(!SlotBought(i, static_cast<int>(p)));
            }
        }
    }
}

void GarageManager::HandlePallet(std::string palletStatus) {
    velmar::GameObject* tab = selectedControl("HandlePallet");
    if (!tab) return;
    const std::optional<int> index = leadingIndex(tab->name());
    if (!index || static_cast<std::size_t>(*index) >= pallets.size() || !pallets[*index]) {
        velmar::log::warn("GarageManager: \"" + tab->name() + "\" names no palette");
        return;
    }
    const auto i = static_cast<std::size_t>(*index);
    pallet = pallets[i];
    const bool showing = palletStatus == "show";
    velmar::Tweens& tweens = velmar::Tweens::of(world());
    velmar::GameObject* palette = pallet.get();
    for (std::size_t p = 0; p < palette->childCount(); ++p) {
        velmar::GameObject* slot = palette->child(p);
        slot->setActive(showing);
        const float target = showing ? 1.0f : 0.0f;
        const float delay = showing ? static_cast<float>(p) * kSlotStagger + kSlotDelay : kSlotDelay;
        tweens.kill(slot->transform());  // a pop still running would undo this one
        tweens.scaleTo(slot->transform(), velmar::Vec3(target, target, target), kSlotPopTime)
            .ease(velmar::Ease::OutElastic)
            .delay(delay);
        if (velmar::GameObject* lock = slot->findChild(kLockName)) {
            lock->setActive(!SlotBought(i, static_cast<int>(p)));
        }
    }
}

// A slot's lock lies over the slot and is a button itself: pressing it tries to buy the
// slot, pressing an open slot paints. The paint does not look at the lock.
void GarageManager::ChangeCarColor() {
    velmar::GameObject* pressed = selectedControl("ChangeCarColor");
    if (!pressed) return;
    if (pressed->name() == kLockName) {
        velmar::GameObject* slot = pressed->parent();
        if (!slot || slot->name().size() < 2) {
            velmar::log::warn("GarageManager: a lock outside a palette slot was pressed");
            return;
        }
        HandleLock(*pressed, std::string_view(slot->name()).substr(2), paintPrice);
        return;
    }
    const velmar::Image* swatch = pressed->getComponent<velmar::Image>();
    if (!swatch) {
        velmar::log::warn("GarageManager: \"" + pressed->name() + "\" has no colour to paint with");
        return;
    }
    velmar::Tweens& tweens = velmar::Tweens::of(world());
    const auto index = static_cast<std::size_t>(carNo);
    for (const auto* materials : {&carBodyMats, &carBodyMatsOther}) {
        velmar::Material* material = index < materials->size() ? (*materials)[index].get() : nullptr;
        if (material) {
            velmar::tweenColor(tweens, *material, swatch->color(), kPaintTime)
                .ease(velmar::Ease::Linear);
        }
    }
}

// Too few coins for a slot: nothing at all happens.
void GarageManager::HandleLock(velmar::GameObject& clickedBtn, std::string_view palletId,
                               const std::vector<int>& priceList) {
    velmar::GameObject* slot = clickedBtn.parent();
    const std::optional<int> index = slot ? leadingIndex(slot->name()) : std::nullopt;
    if (!index) {
        velmar::log::warn("GarageManager: the lock's slot has no index in its name");
        return;
    }
    if (static_cast<std::size_t>(*index) >= priceList.size()) {
        velmar::log::error("GarageManager: no price for slot " + std::to_string(*index));
        return;
    }
    const int price = priceList[static_cast<std::size_t>(*index)];
    const int coins = SavedInts::get(SavedKeys::TotalEarning);
    if (coins < price) return;
    clickedBtn.setActive(false);
    SavedInts::set(SavedKeys::TotalEarning, coinsAfter(coins, price));
    UpdateCoins();
    SavedInts::set(SavedKeys::paletteSlot(*index, palletId, carNo), 1);
}

void GarageManager::ChangeCarWheel() {}

// The car on show is the player's now: its buy button goes and, so the screen does not
// sit there without either, its design buttons come.
void GarageManager::UnlockCars() {
    show(buyBtn, false);
    show(carDesignBtns, true);
    show(unlockVehiclesBtnObj, SavedInts::get(SavedKeys::AllCars) != 1);
    if (CarOwnership::owned(carNo)) lastOwnedCar_ = carNo;
}

// ---- leaving --------------------------------------------------------------------------

// The car on show is the car crash mode drives: its level selection opens in crash mode,
// whichever mode was picked before.
void GarageManager::Drive() {
    GlobalValues::sceneName = kCrashScene;
    GlobalValues::selectedMode = GameModes::Crash;
    SwitchScene(kLevelSelection);
}

// A car that was only looked at is not driven: the last owned car shown is.
void GarageManager::SwitchScene(std::string str) {
    if (!CarOwnership::owned(carNo)) GlobalValues::selectedCar = lastOwnedCar_;
    SceneSwitch::showOverlay(loading);
    startSequence(SwitchNow(std::move(str)));
}

velmar::Sequence GarageManager::SwitchNow(std::string sceneId) {
    return SceneSwitch::afterRealWait(SceneSwitch::kOverlayDelay, std::move(sceneId), loading);
}

void GarageManager::Exit() {
    velmar::services().quit();
}

}  // namespace VelmarGame
