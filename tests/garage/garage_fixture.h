// Small garage and car-selection screens built in code, over the screens tests' world
// (a fresh game state, an empty store, marker scenes for the loads): the fields wired
// as the real scenes wire them, with prices and colours the tests name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "garage/cars_selection.h"
#include "garage/garage_manager.h"
#include "garage/specs.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "screens/screens_world.h"

namespace VelmarGame::garagetest {

using Stored = std::map<std::string, int>;

inline const std::vector<int> kCarPrice = {0, 500, 3000, 6000};
inline const std::vector<int> kPaintPrice = {0, 100, 150, 200, 300, 400, 600, 800};
constexpr int kPaintSlots = 8;
constexpr int kWheelSlots = 4;

// A world for the garage's behaviours: the screens' world with them registered.
class GarageWorld : public screentest::ScreensWorld {
public:
    GarageWorld();
    void write(const Stored& values);  // into the settings store
    // Frames until game time has passed `seconds` (time scale 1: the same as real time).
    void until(double seconds) { untilReal(seconds); }
    void press(velmar::GameObject* control);  // becomes the selected control, as a click does
};

struct SpecsPanel {
    Specs* specs = nullptr;
    velmar::Text* name = nullptr;
    std::vector<velmar::Image*> bars;
    std::vector<velmar::Text*> labels;
};

// Four bars and the car names "Car0" ... added to the build scope that is open.
SpecsPanel makeSpecs(GarageWorld& w, int cars);

struct Garage {
    GarageManager* manager = nullptr;
    std::vector<velmar::GameObject*> cars;
    velmar::GameObject* left = nullptr;
    velmar::GameObject* right = nullptr;
    velmar::GameObject* buy = nullptr;
    velmar::GameObject* buyLock = nullptr;
    velmar::Text* price = nullptr;
    velmar::GameObject* design = nullptr;
    velmar::GameObject* offer = nullptr;
    velmar::Text* coins = nullptr;
    velmar::GameObject* paint = nullptr;   // palette 0: slots 00Color ... 07Color
    velmar::GameObject* wheels = nullptr;  // palette 1: slots 00Wheel ... 03Wheel
    velmar::GameObject* paintTab = nullptr;
    velmar::GameObject* wheelTab = nullptr;
    std::vector<std::unique_ptr<velmar::Material>> body, other;  // per car
    SpecsPanel specs;

    velmar::GameObject* slot(int i) const { return paint->child(static_cast<std::size_t>(i)); }
    velmar::GameObject* lockOf(int i) const { return slot(i)->findChild("Lock"); }
    std::vector<int> lockedSlots(velmar::GameObject* palette) const;  // slots whose lock shows
};

// Opens a garage with `stored` in the store first; its start runs at the next frame.
Garage openGarage(GarageWorld& w, const Stored& stored = {});

// Paint colour of slot i in the fixture.
velmar::Color paintColor(int slot);

struct Selection {
    CarsSelection* manager = nullptr;
    velmar::GameObject* cams = nullptr;
    velmar::Button* left = nullptr;
    velmar::Button* right = nullptr;
    velmar::Button* play = nullptr;
    velmar::GameObject* note = nullptr;
    SpecsPanel specs;
    int liveCamera() const;  // the one camera child that is active; -1 unless exactly one
};

Selection openSelection(GarageWorld& w, const Stored& stored = {}, int cars = 4);

}  // namespace VelmarGame::garagetest
