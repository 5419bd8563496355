// The car-selection screen: camera switching, the lock note and the way to the level
// selection.
#include "garage/cars_selection.h"

#include "garage/car_ownership.h"
#include "garage/specs.h"
#include "platform/app/log.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "screens/scene_switch.h"
#include "state/global_values.h"

namespace VelmarGame {

void CarsSelection::reflect(velmar::TypeBuilder<CarsSelection>& t) {
    t.field("vCams", &CarsSelection::vCams);
    t.field("leftBtn", &CarsSelection::leftBtn);
    t.field("rightBtn", &CarsSelection::rightBtn);
    t.field("carCounter", &CarsSelection::carCounter, {0, 1000});
    t.field("delayTime", &CarsSelection::delayTime, {0, 3600});
    t.field("playBtn", &CarsSelection::playBtn);
    t.field("lockedNote", &CarsSelection::lockedNote);
    t.field("specs", &CarsSelection::specs);
    t.field("loading", &CarsSelection::loading);
    t.control("ChangeVCam", &CarsSelection::ChangeVCam);
    t.control("Play", &CarsSelection::Play);
    t.control("SwitchScene", &CarsSelection::SwitchScene);
}

// The first change waits out the delay from the screen's opening too.
void CarsSelection::start() {
    lastTime = time().gameTime();
    ShowCamera();
}

void CarsSelection::ChangeVCam(bool isLeft) {
    const double now = time().gameTime();
    if (!(now > lastTime + delayTime)) return;
    velmar::GameObject* cams = vCams.get();
    const int next = carCounter + (isLeft ? -1 : 1);
    // The buttons stop at the ends; a change past them (a key held on) goes nowhere.
    if (!cams || next < 0 || next >= static_cast<int>(cams->childCount())) return;
    lastTime = now;
    carCounter = next;
    ShowCamera();
    if (Specs* shown = specs.get()) shown->HandleSpecs(isLeft ? "left" : "right");
}

void CarsSelection::ShowCamera() {
    velmar::GameObject* cams = vCams.get();
    const int last = cams ? static_cast<int>(cams->childCount()) - 1 : -1;
    if (velmar::Button* left = leftBtn.get()) left->setInteractable(carCounter > 0);
    if (velmar::Button* right = rightBtn.get()) right->setInteractable(carCounter != last);
    if (cams) {
        // All off first, then the one on show: it is the most recently activated, so the
        // camera brain blends to it.
        for (std::size_t i = 0; i < cams->childCount(); ++i) cams->child(i)->setActive(false);
        if (carCounter >= 0 && carCounter <= last) {
            cams->child(static_cast<std::size_t>(carCounter))->setActive(true);
        }
    }
    const bool owned = CarOwnership::owned(carCounter);
    if (velmar::Button* play = playBtn.get()) play->setInteractable(owned);
    if (velmar::GameObject* note = lockedNote.get()) note->setActive(!owned);
}

void CarsSelection::Play() {
    if (!CarOwnership::owned(carCounter)) {
        velmar::log::info("CarsSelection: car " + std::to_string(carCounter) +
                          " is not bought yet; it is not played");
        return;
    }
    startSequence(PlayGame());
}

// The car is stored before the wait, so it holds even if the screen is left meanwhile.
velmar::Sequence CarsSelection::PlayGame() {
    GlobalValues::selectedCar = carCounter;
    co_await velmar::waitReal(kPlayDelay);
    SceneSwitch::loadInBackground("LevelSelection");
}

void CarsSelection::SwitchScene(std::string str) {
    SceneSwitch::showOverlay(loading);
    startSequence(SwitchNow(std::move(str)));
}

velmar::Sequence CarsSelection::SwitchNow(std::string sceneId) {
    return SceneSwitch::afterRealWait(SceneSwitch::kOverlayDelay, std::move(sceneId), loading);
}

}  // namespace VelmarGame
