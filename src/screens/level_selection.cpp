// The level selection: easing reset, button locks, the all-levels unlock, the chosen
// level and the switch to the gameplay scene.
#include "screens/level_selection.h"

#include <charconv>

#include "platform/app/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "screens/saved_ints.h"
#include "screens/scene_switch.h"
#include "screens/shop_link.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarGame {

namespace {

constexpr int kFirstUnlockSpan = 5;  // totalLvl - 5: levels opened by a first all-levels grant

// The gameplay scene of a mode, or null for a mode without one here.
const char* gameplayScene(int mode) {
    if (isCrashMode(mode)) return "Gameplay";
    if (mode == GameModes::Stunt) return "StuntGamePlay";
    return nullptr;
}

bool allLevelsGranted() {
    return SavedInts::get(SavedKeys::AllLvls) == 1;
}

}  // namespace

void LevelSelection::reflect(velmar::TypeBuilder<LevelSelection>& t) {
    t.field("totalCoinText", &LevelSelection::totalCoinText);
    t.field("loading", &LevelSelection::loading);
    t.field("lvls", &LevelSelection::lvls);
    t.field("unlockVehiclesBtnObj", &LevelSelection::unlockVehiclesBtnObj);
    t.field("changeCarBtnObj", &LevelSelection::changeCarBtnObj);
    t.field("choiceText", &LevelSelection::choiceText);
    t.field("choiceCaption", &LevelSelection::choiceCaption);
    t.control("LvlsUnlock", &LevelSelection::LvlsUnlock);
    t.control("UpdateCoins", &LevelSelection::UpdateCoins);
    t.control("SelectLevel", &LevelSelection::SelectLevel);
    t.control("SwitchScene", static_cast<void (LevelSelection::*)()>(&LevelSelection::SwitchScene));
    t.control("SwitchScene",
              static_cast<void (LevelSelection::*)(std::string)>(&LevelSelection::SwitchScene));
}

void LevelSelection::awake() {
    Instance = velmar::Handle<LevelSelection>(this);
    SetUp();
}

void LevelSelection::onEnable() {
    if (ShopLink* shop = ShopLink::current()) {
        shop->onLvlsUnlock.add(this, &LevelSelection::LvlsUnlock);
    }
}

void LevelSelection::onDisable() {
    if (ShopLink* shop = ShopLink::current()) {
        shop->onLvlsUnlock.remove(this, &LevelSelection::LvlsUnlock);
    }
}

void LevelSelection::SetUp() {
    // A level chosen here starts in its normal form, however often it was lost before.
    GlobalValues::hitCount = 0;
    GlobalValues::isMakeHurdleEasy = false;
    if (velmar::GameObject* offer = unlockVehiclesBtnObj.get())
        offer->setActive(!allLevelsGranted());
    LockAll();
    const int mode = GlobalValues::selectedMode;
    if (velmar::GameObject* carButton = changeCarBtnObj.get())
        carButton->setActive(isCrashMode(mode));
    if (isCrashMode(mode)) {
        if (allLevelsGranted()) {
            LvlsUnlock();
        } else {
            OpenUpTo(SavedInts::get(SavedKeys::TotalLvlUnlock));
        }
    } else if (mode == GameModes::Stunt) {
        if (allLevelsGranted()) {
            LvlsUnlock();
        } else {
            OpenUpTo(SavedInts::get(SavedKeys::totalLvlUnlock(GameModes::Stunt)));
        }
    }
    ChooseHighestOpen();
    UpdateCoins();
}

// On a new game the default choice (level index 1) is still locked: the screen starts on
// the furthest level the player has reached instead, so Play always has one to start.
void LevelSelection::ChooseHighestOpen() {
    const int level = HighestOpenLevel();
    if (level < 0) return;
    GlobalValues::selectedLevel = level;
    Highlight(level);
}

bool LevelSelection::IsOpen(int level) const {
    const velmar::GameObject* holder = lvls.get();
    if (!holder || level < 0 || static_cast<std::size_t>(level) >= holder->childCount()) {
        return false;
    }
    const velmar::GameObject* lock =
        holder->child(static_cast<std::size_t>(level))->findChild(kLockName);
    return !lock || !lock->activeSelf();
}

int LevelSelection::HighestOpenLevel() const {
    const velmar::GameObject* holder = lvls.get();
    for (int i = holder ? static_cast<int>(holder->childCount()) - 1 : -1; i >= 0; --i) {
        if (IsOpen(i)) return i;
    }
    return -1;
}

void LevelSelection::Highlight(int level) {
    if (velmar::GameObject* holder = lvls.get()) {
        for (std::size_t i = 0; i < holder->childCount(); ++i) {
            velmar::GameObject* mark = holder->child(i)->findChild(kHighlightName);
            if (mark) mark->setActive(static_cast<int>(i) == level);
        }
    }
    if (velmar::Text* text = choiceText.get()) {
        std::string caption = choiceCaption;
        if (auto at = caption.find("{}"); at != std::string::npos) {
            caption.replace(at, 2, std::to_string(level + 1));
        }
        text->setText(caption);
    }
}

// Buttons are named by their index and start locked, none of them chosen.
void LevelSelection::LockAll() {
    velmar::GameObject* holder = lvls.get();
    if (!holder) {
        velmar::log::error("LevelSelection: no level buttons (lvls) to set up");
        return;
    }
    for (std::size_t i = 0; i < holder->childCount(); ++i) {
        velmar::GameObject* button = holder->child(i);
        button->setName(std::to_string(i));
        if (velmar::GameObject* lock = button->findChild(kLockName)) lock->setActive(true);
        if (velmar::GameObject* mark = button->findChild(kHighlightName)) mark->setActive(false);
    }
}

// A stored value can name a button beyond the last one (a stunt finish stores the
// finished level plus one): the buttons there are open and the rest is ignored.
void LevelSelection::OpenUpTo(int last) {
    velmar::GameObject* holder = lvls.get();
    if (!holder || last < 0) return;
    const std::size_t count = holder->childCount();
    for (std::size_t i = 0; i < count && i <= static_cast<std::size_t>(last); ++i) {
        if (velmar::GameObject* lock = holder->child(i)->findChild(kLockName)) {
            lock->setActive(false);
        }
    }
}

void LevelSelection::LvlsUnlock() {
    const int mode = GlobalValues::selectedMode;
    const int lastLevel = GlobalValues::totalLvl - 1;
    if (isCrashMode(mode)) {
        SavedInts::set(SavedKeys::TotalLvlUnlock, lastLevel);
        OpenUpTo(SavedInts::get(SavedKeys::TotalLvlUnlock));
    }
    // The mode's own key opens part of the levels at the first grant and all of them
    // once it exists.
    const std::string key = SavedKeys::totalLvlUnlock(mode);
    SavedInts::set(key,
                   SavedInts::has(key) ? lastLevel : GlobalValues::totalLvl - kFirstUnlockSpan);
    OpenUpTo(SavedInts::get(key));
}

void LevelSelection::UpdateCoins() {
    if (velmar::Text* text = totalCoinText.get()) {
        text->setText(std::to_string(SavedInts::get(SavedKeys::TotalEarning)));
    }
}

// The lock does not enter into it: a locked button is kept from being pressed by the
// scene (and Play refuses a locked level). A selection whose name is not a level number
// leaves the choice as it was.
void LevelSelection::SelectLevel() {
    velmar::GameObject* selected = velmar::eventSystem().currentSelected().get();
    if (!selected) {
        velmar::log::warn("LevelSelection: no level button is selected");
        return;
    }
    const std::string& name = selected->name();
    int level = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), level);
    if (error != std::errc() || end != name.data() + name.size()) {
        velmar::log::warn("LevelSelection: \"" + name + "\" is not a level number");
        return;
    }
    GlobalValues::selectedLevel = level;
    Highlight(level);
}

// A locked level is never started, however it came to be chosen (a press that got past
// the lock overlay, a choice left from before): the screen goes back to the highest open
// level and stays.
void LevelSelection::SwitchScene() {
    const int mode = GlobalValues::selectedMode;
    const char* scene = gameplayScene(mode);
    if (scene && !IsOpen(GlobalValues::selectedLevel)) {
        velmar::log::warn("LevelSelection: level " + std::to_string(GlobalValues::selectedLevel) +
                          " is locked; Play starts only an open level");
        ChooseHighestOpen();
        return;
    }
    SceneSwitch::showOverlay(loading);
    if (scene) startSequence(SwitchNow(scene));
}

void LevelSelection::SwitchScene(std::string str) {
    SceneSwitch::showOverlay(loading);
    startSequence(SwitchNow(std::move(str)));
}

velmar::Sequence LevelSelection::SwitchNow(std::string sceneId) {
    return SceneSwitch::afterRealWait(SceneSwitch::kOverlayDelay, std::move(sceneId), loading);
}

}  // namespace VelmarGame
