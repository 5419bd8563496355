// The free-mode scene's manager: set-up of car and level, the keys, the wreck and the
// revive screen, the rewarded next car and the ways out of the scene.
#include "freemode/free_mode_manager.h"

#include "ads/firebase_manager.h"
#include "ads/pkg_manager.h"
#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/tween/tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "screens/scene_switch.h"
#include "state/global_values.h"

namespace VelmarGame {

using velmar::GameObject;

namespace {

void enable(const velmar::Handle<velmar::Canvas>& canvas, bool on) {
    if (velmar::Canvas* c = canvas.get()) c->setEnabled(on);
}

void contentError(const std::string& what) {
    velmar::log::error("freeModeManager: " + what);
}

int childCount(const velmar::Handle<GameObject>& holder) {
    const GameObject* o = holder.get();
    return o ? static_cast<int>(o->childCount()) : 0;
}

}  // namespace

void freeModeManager::reflect(velmar::TypeBuilder<freeModeManager>& t) {
    t.field("spawnPoint", &freeModeManager::spawnPoint);
    t.field("cars", &freeModeManager::cars);
    t.field("currentCar", &freeModeManager::currentCar);
    t.field("DriveCanvas", &freeModeManager::DriveCanvas);
    t.field("revieCanva", &freeModeManager::revieCanva);
    t.field("ReviveBar", &freeModeManager::ReviveBar);
    t.field("lvlsTrans", &freeModeManager::lvlsTrans);
    t.field("completeCanvas", &freeModeManager::completeCanvas);
    t.field("btnPlay", &freeModeManager::btnPlay);
    t.field("uiKeysBase", &freeModeManager::uiKeysBase);
    t.field("uiKeys", &freeModeManager::uiKeys);
    t.field("btnLeft", &freeModeManager::btnLeft);
    t.field("btnRight", &freeModeManager::btnRight);
    t.field("crashSoundAS", &freeModeManager::crashSoundAS);
    t.field("crashAudioClips", &freeModeManager::crashAudioClips);
    t.field("revivePanel", &freeModeManager::revivePanel);
    t.field("brokenGlass", &freeModeManager::brokenGlass);
    t.control("ShowUIKey", &freeModeManager::ShowUIKey);
    t.control("Next", &freeModeManager::Next);
    t.control("SwitchCarNow", &freeModeManager::SwitchCarNow);
    t.control("SwitchScene", &freeModeManager::SwitchScene);
    t.control("switchCar", &freeModeManager::switchCar);
    t.control("crash", &freeModeManager::crash);
    t.control("WatchReward", &freeModeManager::WatchReward);
    t.control("GiveReward", &freeModeManager::GiveReward);
    t.control("ResetNow", &freeModeManager::ResetNow);
    t.control("SaveMe", &freeModeManager::SaveMe);
    t.control("loadScene", &freeModeManager::loadScene);
}

// ---- set-up ---------------------------------------------------------------------------

void freeModeManager::awake() {
    GlobalValues::isGameover = false;
}

// After every object of the scene exists: the car, then the level and its key slots.
void freeModeManager::start() {
    instence = velmar::Handle<freeModeManager>(this);
    makeCurrent(*this);
    SwitchCarNow();
    ShowLevel();
}

// A rewarded ad pays out to whichever screens listen; this one only while it is on.
void freeModeManager::onEnable() {
    VelmarPkg::PkgManager::grantReward.add(this, &freeModeManager::GiveReward);
}

void freeModeManager::onDisable() {
    VelmarPkg::PkgManager::grantReward.remove(this, &freeModeManager::GiveReward);
}

// Past the last car every load draws one anew, so a player who has watched through the
// list still meets all of them.
void freeModeManager::SwitchCarNow() {
    velmar::setActive(activePlayerCar, false);
    const int count = childCount(cars);
    if (count == 0) {
        contentError("no cars under the car holder");
        return;
    }
    const int index = GlobalValues::activeCar >= 0 && GlobalValues::activeCar < count
                          ? GlobalValues::activeCar
                          : velmar::random().index(count);
    GameObject* car = cars->child(static_cast<std::size_t>(index));
    activePlayerCar = car;
    car->setActive(true);
    if (GameObject* at = spawnPoint.get()) {
        car->transform().setPosition(at->transform().position());
    }
}

void freeModeManager::ShowLevel() {
    GameObject* holder = lvlsTrans.get();
    if (!holder) {
        contentError("no level holder");
        return;
    }
    for (std::size_t i = 0; i < holder->childCount(); ++i) holder->child(i)->setActive(false);
    const int level = GlobalValues::freeModeLvl;
    GameObject* current = level >= 0 ? holder->child(static_cast<std::size_t>(level)) : nullptr;
    if (!current) {
        contentError("no level " + std::to_string(level) + " under the level holder");
        return;
    }
    current->setActive(true);
    ListKeys(*current);
}

void freeModeManager::ListKeys(GameObject& level) {
    keysList.clear();
    GameObject* slots = uiKeysBase.get();
    for (std::size_t k = 0; k < level.childCount(); ++k) {
        keysList.emplace_back(level.child(k));
        GameObject* slot = slots ? slots->child(k) : nullptr;
        if (slot) {
            slot->setActive(true);
        } else {
            contentError("no key slot " + std::to_string(k) + " for the level's keys");
        }
    }
}

velmar::Canvas* freeModeManager::driveControls() const {
    return DriveCanvas.get();
}

// ---- keys -----------------------------------------------------------------------------

void freeModeManager::ShowUIKey() {
    if (GlobalValues::isGameover) return;
    GameObject* marks = uiKeys.get();
    if (GameObject* mark = marks ? marks->child(static_cast<std::size_t>(keyCount)) : nullptr) {
        mark->setActive(true);
    } else {
        contentError("no key mark " + std::to_string(keyCount));
    }
    keyCount += 1;
    if (keyCount >= GlobalValues::freeModeLvl + 1) LevelComplete();
}

// The ad manager's pacing decides whether the interstitial asked for here shows.
void freeModeManager::LevelComplete() {
    if (VelmarPkg::PkgManager* ads = VelmarPkg::PkgManager::Instance.get()) ads->ShowIntrstitial();
    GlobalValues::isGameover = true;
    velmar::log::info("Free mode: level " + std::to_string(GlobalValues::freeModeLvl) + " (freeModeLvl) complete");
    enable(completeCanvas, true);
    if (velmar::Canvas* canvas = completeCanvas.get()) {
        if (GameObject* panel = canvas->gameObject().child(0)) panel->setActive(true);
    }
}

// ---- the wreck ------------------------------------------------------------------------

// A completed level cannot be lost, and a second wreck report changes nothing.
void freeModeManager::crash() {
    if (GlobalValues::isGameover) return;
    GlobalValues::isGameover = true;
    velmar::log::info("Free mode: the car is wrecked");
    startSequence(EndSequence());
}

// Real time: the wait is the same whatever the game's time scale.
velmar::Sequence freeModeManager::EndSequence() {
    velmar::setActive(brokenGlass, true);
    co_await velmar::waitReal(kReviveDelay);
    enable(DriveCanvas, false);
    enable(revieCanva, true);
    velmar::setActive(revivePanel, true);
}

void freeModeManager::PlayCrashSound(const velmar::Impact& impact) {
    if (velmar::AudioSource* source = crashSoundAS.get())
        velmar::playImpactSound(*source, crashAudioClips, impact, velmar::random());
}

// ---- the revive screen and the rewarded next car ----------------------------------------

void freeModeManager::SaveMe() {
    if (velmar::Image* bar = ReviveBar.get()) velmar::Tweens::of(world()).kill(*bar);
    loadScene(kSceneName);
}

// Without an ad manager (a low-memory device) nothing happens: no ad, no reward type.
void freeModeManager::WatchReward() {
    VelmarPkg::PkgManager* ads = VelmarPkg::PkgManager::Instance.get();
    if (!ads) return;
    GlobalValues::rewardType = kRewardType;
    ads->ShowRewarded();
}

// The reward type is left as it is: while it stays "ucar", every later pay-out heard
// here moves on to the next car again.
void freeModeManager::GiveReward() {
    if (GlobalValues::rewardType != kRewardType) return;
    GlobalValues::activeCar += 1;
    if (VelmarPkg::FirebaseManager* analytics = VelmarPkg::FirebaseManager::Instance.get()) {
        analytics->GameplayEvent(std::to_string(GlobalValues::activeCar + 1) + "fmodecar");
    }
    SwitchScene(kSceneName);
}

// ---- levels and leaving -----------------------------------------------------------------

void freeModeManager::Next() {
    GlobalValues::freeModeLvl += 1;
    if (GlobalValues::freeModeLvl >= GlobalValues::freeModeTotalLvls) {
        GlobalValues::freeModeLvl = velmar::random().index(GlobalValues::freeModeTotalLvls);
    }
}

void freeModeManager::SwitchScene(std::string name) {
    if (name == kMenuScene) ResetNow();
    SceneSwitch::loadInBackground(name);
}

void freeModeManager::switchCar(int /*index*/) {}

void freeModeManager::ResetNow() {
    GlobalValues::freeModeLvl = 0;
    GlobalValues::activeCar = 0;
}

void freeModeManager::loadScene(std::string name) {
    SceneSwitch::loadNow(name);
}

}  // namespace VelmarGame
