// The result screen: presentation, sound, analytics, the next level and the switches.
#include "screens/gameover.h"

#include "crash/mode_links.h"
#include "platform/app/random.h"
#include "platform/audio/audio_source.h"
#include "screens/saved_ints.h"
#include "screens/scene_switch.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarGame {

namespace {
constexpr const char* kStuntScene = "StuntGamePlay";
}

void Gameover::reflect(velmar::TypeBuilder<Gameover>& t) {
    t.field("loading", &Gameover::loading);
    t.field("win", &Gameover::win);
    t.field("Lose", &Gameover::Lose);
    t.field("src1", &Gameover::src1);
    t.field("fail", &Gameover::fail);
    t.field("complete", &Gameover::complete);
    t.control("Next", &Gameover::Next);
    t.control("SwitchScene", &Gameover::SwitchScene);
}

void Gameover::awake() {
    Instance = velmar::Handle<Gameover>(this);
    const bool won = GlobalValues::isWinner;
    if (velmar::GameObject* shown = (won ? win : Lose).get()) shown->setActive(true);
    play(won ? complete : fail);
    SendResult();
}

// The source may sit on an object that comes alive after this one in the same load; its
// sound then starts once every object of the scene is up.
void Gameover::start() {
    startedUp_ = true;
    if (!soundWaiting_) return;
    soundWaiting_ = false;
    if (velmar::AudioSource* source = src1.get()) source->play();
}

void Gameover::play(velmar::Handle<velmar::AudioClip> clip) {
    velmar::AudioSource* source = src1.get();
    if (!source) return;
    source->setClip(clip);
    if (source->isActiveAndEnabled() || startedUp_) {
        source->play();
    } else {
        soundWaiting_ = true;
    }
}

void Gameover::SendResult() const {
    AdManagerLink* ads = AdManagerLink::current();
    if (!ads) return;
    if (GlobalValues::isWinner) {
        ads->sendLevelWin();
    } else {
        ads->sendLevelFail();
    }
}

void Gameover::Next() {
    GlobalValues::selectedLevel += 1;
    if (GlobalValues::selectedLevel >= GlobalValues::totalLvl) {
        // After the last level the player goes on with a random one.
        GlobalValues::selectedLevel = velmar::random().intInclusive(0, GlobalValues::totalLvl - 1);
    }
    // One step at a time, never a jump to the level chosen.
    const int unlocked = SavedInts::get(SavedKeys::TotalLvlUnlock);
    if (unlocked < GlobalValues::selectedLevel) {
        SavedInts::set(SavedKeys::TotalLvlUnlock, unlocked + 1);
    }
}

// After a stunt level every way out of the result screen leads back to the stunt scene.
void Gameover::SwitchScene(std::string id) {
    SceneSwitch::showOverlay(loading);
    std::string scene =
        GlobalValues::sceneName == kStuntScene ? std::string(kStuntScene) : std::move(id);
    startSequence(SwitchNow(std::move(scene)));
}

velmar::Sequence Gameover::SwitchNow(std::string sceneId) {
    return SceneSwitch::afterRealWait(SceneSwitch::kOverlayDelay, std::move(sceneId), loading);
}

}  // namespace VelmarGame
