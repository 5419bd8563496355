// Stand-ins for the stunt manager, the stunt car and the free-mode manager: they plug
// into the car's links the way the real ones do (registering when created) and write
// down what the car asked of them.
#pragma once

#include "crash/mode_links.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/canvas.h"

namespace VelmarGame::crashtest {

class FakeStuntManager : public velmar::Behaviour, public StuntManagerLink {
public:
    int count = 0;
    int crashCars = 0;
    int crashSounds = 0;
    velmar::Impact lastImpact;  // of the last crash sound
    velmar::Handle<velmar::Canvas> canvas;

    int stuntCount() const override { return count; }
    velmar::Canvas* driveControls() const override { return canvas.get(); }
    void crashCar() override { ++crashCars; }
    void PlayCrashSound(const velmar::Impact& impact) override {
        ++crashSounds;
        lastImpact = impact;
    }

protected:
    void awake() override { makeCurrent(*this); }
};

class FakeStuntCar : public velmar::Behaviour, public StuntCarLink {
public:
    int damage = 5;
    velmar::Handle<velmar::GameObject> smoke, fire, crashCam;

    int damageLeft() const override { return damage; }
    void setDamageLeft(int d) override { damage = d; }
    void addDamage(int hit) override { damage += hit; }
    velmar::GameObject* smokeObject() const override { return smoke.get(); }
    velmar::GameObject* fireObject() const override { return fire.get(); }
    velmar::GameObject* crashCamObject() const override { return crashCam.get(); }
};

class FakeFreeMode : public velmar::Behaviour, public FreeModeLink {
public:
    int crashes = 0;
    int crashSounds = 0;
    velmar::Impact lastImpact;  // of the last crash sound
    int keys = 0;
    velmar::Handle<velmar::Canvas> canvas;
    velmar::Handle<velmar::GameObject> car;

    velmar::Canvas* driveControls() const override { return canvas.get(); }
    void crash() override { ++crashes; }
    void PlayCrashSound(const velmar::Impact& impact) override {
        ++crashSounds;
        lastImpact = impact;
    }
    void ShowUIKey() override { ++keys; }
    velmar::GameObject* playerCarObject() const override { return car.get(); }

protected:
    void awake() override { makeCurrent(*this); }
};

}  // namespace VelmarGame::crashtest
