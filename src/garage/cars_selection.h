// CarsSelection: the car-selection screen. One virtual camera frames each car; the
// left and right buttons switch to the previous or next camera at most once every
// 2 seconds (the blend has time to play), and Play stores the car on camera as the
// car to drive and opens the level selection. A car the player does not own is shown
// with the lock note instead of a usable Play button: it is bought in the garage.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace velmar {
class Button;
}

class Specs;

namespace VelmarGame {

class CarsSelection : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<CarsSelection>& t);  // scene fields and controls

    static constexpr double kPlayDelay = 0.15;  // real seconds between Play and the load

    velmar::Handle<velmar::GameObject> vCams;  // children: virtual cameras, child i frames car i
    velmar::Handle<velmar::Button> leftBtn;    // to the previous camera
    velmar::Handle<velmar::Button> rightBtn;   // to the next camera
    int carCounter = 0;                        // the car (camera) on show
    double lastTime = 0;                       // game time of the last accepted change
    float delayTime = 2.0f;                    // seconds between two accepted changes
    // The rest of the screen follows the car on camera.
    velmar::Handle<velmar::Button> playBtn;     // usable only for a car the player owns
    velmar::Handle<velmar::GameObject> lockedNote;  // shown instead for a locked car
    velmar::Handle<Specs> specs;                // moved along at every accepted change
    velmar::Handle<velmar::GameObject> loading;  // overlay shown by SwitchScene

    void ChangeVCam(bool isLeft);  // the previous (true) or next camera
    void Play();                   // plays the car on camera, if it is owned
    velmar::Sequence PlayGame();   // selectedCar, 0.15 s real time, the level selection
    void SwitchScene(std::string str);                // overlay, then scene `str`
    velmar::Sequence SwitchNow(std::string sceneId);  // 0.2 s real time, then the load

protected:
    void start() override;

private:
    void ShowCamera();  // camera carCounter live, buttons and lock note to match
};

}  // namespace VelmarGame
