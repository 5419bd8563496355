// The garage tests' screens.
#include "garage/garage_fixture.h"

#include "garage/garage_components.h"
#include "platform/core/component_registry.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/vcam/virtual_camera.h"

namespace VelmarGame::garagetest {

using velmar::GameObject;

GarageWorld::GarageWorld() {
    registerGarageComponents(velmar::ComponentRegistry::global());
}

void GarageWorld::write(const Stored& values) {
    for (const auto& [key, value] : values) ScreensWorld::store->setInt(key, value);
}

void GarageWorld::press(GameObject* control) {
    velmar::eventSystem().click(control);
}

velmar::Color paintColor(int slot) {
    return velmar::Color{0.1f * static_cast<float>(slot), 0.5f, 1.0f - 0.1f * static_cast<float>(slot), 1};
}

SpecsPanel makeSpecs(GarageWorld& w, int cars) {
    SpecsPanel p;
    GameObject* panel = w.object("SpecsPanel");
    p.specs = panel->addComponent<Specs>();
    p.name = w.object("CarName", panel)->addComponent<velmar::Text>();
    for (int i = 0; i < 4; ++i) {
        velmar::Image* bar = w.object("Bar" + std::to_string(i), panel)->addComponent<velmar::Image>();
        bar->setFillAmount(0);
        velmar::Text* label = w.object("Label" + std::to_string(i), panel)->addComponent<velmar::Text>();
        label->setText("0%");
        p.bars.push_back(bar);
        p.labels.push_back(label);
        p.specs->valuesFiller.emplace_back(bar);
        p.specs->valuesText.emplace_back(label);
    }
    for (int i = 0; i < cars; ++i) p.specs->carNamesList.push_back("Car" + std::to_string(i));
    p.specs->totalCars = cars;
    p.specs->carName = p.name;
    return p;
}

std::vector<int> Garage::lockedSlots(GameObject* palette) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < palette->childCount(); ++i) {
        GameObject* lock = palette->child(i)->findChild("Lock");
        if (lock && lock->activeSelf()) out.push_back(static_cast<int>(i));
    }
    return out;
}

namespace {

// A slot as the scenes have it: closed (inactive, scale 0), a colour, a button, and a
// lock that is a button of its own with its price label.
GameObject* makeSlot(GarageWorld& w, GameObject* palette, const std::string& name,
                     velmar::Color color) {
    GameObject* slot = w.object(name, palette, false);
    slot->transform().setLocalScale({0, 0, 0});
    slot->addComponent<velmar::Image>()->setColor(color);
    slot->addComponent<velmar::Button>();
    GameObject* lock = w.object("Lock", slot);
    lock->addComponent<velmar::Button>();
    w.object("Price", lock)->addComponent<velmar::Text>();
    return slot;
}

}  // namespace

Garage openGarage(GarageWorld& w, const Stored& stored) {
    w.write(stored);
    auto scope = w.build();
    Garage g;
    GameObject* holder = w.object("Cars");
    for (std::size_t i = 0; i < kCarPrice.size(); ++i) {
        GameObject* car = w.object("Car" + std::to_string(i), holder, i == 0);
        car->transform().setPosition({static_cast<float>(i), 0.2f, 2.0f});
        g.cars.push_back(car);
        g.body.push_back(std::make_unique<velmar::Material>(
            velmar::MaterialDesc{"Body" + std::to_string(i), velmar::Color{1, 0, 0, 1}}));
        g.other.push_back(std::make_unique<velmar::Material>(
            velmar::MaterialDesc{"Other" + std::to_string(i), velmar::Color{0, 1, 0, 1}}));
    }
    GameObject* canvas = w.object("Canvas");
    g.left = w.object("LeftArrow", canvas, false);
    g.right = w.object("RightArrow", canvas);
    g.buy = w.object("BuyButton", canvas, false);
    g.buy->addComponent<velmar::Button>();
    g.buyLock = w.object("Lock", g.buy);
    g.buyLock->transform().setLocalPosition({44, 0, 0});
    g.price = w.object("Price", g.buy)->addComponent<velmar::Text>();
    g.design = w.object("CarDesignButtons", canvas);
    g.paintTab = w.object("00Paint", g.design);
    g.paintTab->addComponent<velmar::Button>();
    g.wheelTab = w.object("01Wheels", g.design);
    g.wheelTab->addComponent<velmar::Button>();
    g.paint = w.object("Paint", g.design);
    for (int i = 0; i < kPaintSlots; ++i) {
        makeSlot(w, g.paint, (i < 10 ? "0" : "") + std::to_string(i) + "Color", paintColor(i));
    }
    g.wheels = w.object("Wheels", g.design);
    for (int i = 0; i < kWheelSlots; ++i) {
        makeSlot(w, g.wheels, "0" + std::to_string(i) + "Wheel", velmar::Color{0.5f, 0.5f, 0.5f, 1});
    }
    g.offer = w.object("UnlockAllButton", canvas);
    g.coins = w.object("Coins", canvas)->addComponent<velmar::Text>();
    g.specs = makeSpecs(w, static_cast<int>(kCarPrice.size()));

    g.manager = w.object("GarageManager")->addComponent<GarageManager>();
    GarageManager& m = *g.manager;
    for (GameObject* car : g.cars) m.cars.emplace_back(car);
    m.pallets = {velmar::Handle<GameObject>(g.paint), velmar::Handle<GameObject>(g.wheels)};
    for (std::size_t i = 0; i < g.body.size(); ++i) {
        m.carBodyMats.emplace_back(g.body[i].get());
        m.carBodyMatsOther.emplace_back(g.other[i].get());
    }
    m.carPrice = kCarPrice;
    m.paintPrice = kPaintPrice;
    m.leftArrowBtn = g.left;
    m.rightArrowBtn = g.right;
    m.buyBtn = g.buy;
    m.buyText = g.price;
    m.carDesignBtns = g.design;
    m.totalCoinText = g.coins;
    m.loading = w.object("Loading", nullptr, false);
    m.unlockVehiclesBtnObj = g.offer;
    m.specs = g.specs.specs;
    return g;
}

int Selection::liveCamera() const {
    int live = -1;
    for (std::size_t i = 0; i < cams->childCount(); ++i) {
        if (!cams->child(i)->activeSelf()) continue;
        if (live >= 0) return -1;
        live = static_cast<int>(i);
    }
    return live;
}

Selection openSelection(GarageWorld& w, const Stored& stored, int cars) {
    w.write(stored);
    auto scope = w.build();
    Selection s;
    s.cams = w.object("VCams");
    for (int i = 0; i < cars; ++i) {
        w.object("Cam" + std::to_string(i), s.cams, i == 0)->addComponent<velmar::VirtualCamera>();
    }
    s.left = w.object("LeftButton")->addComponent<velmar::Button>();
    s.right = w.object("RightButton")->addComponent<velmar::Button>();
    s.play = w.object("PlayButton")->addComponent<velmar::Button>();
    s.note = w.object("LockedNote", nullptr, false);
    s.specs = makeSpecs(w, cars);
    s.manager = w.object("CarsSelection")->addComponent<CarsSelection>();
    s.manager->vCams = s.cams;
    s.manager->leftBtn = s.left;
    s.manager->rightBtn = s.right;
    s.manager->playBtn = s.play;
    s.manager->lockedNote = s.note;
    s.manager->specs = s.specs.specs;
    s.manager->loading = w.object("Loading", nullptr, false);
    return s;
}

}  // namespace VelmarGame::garagetest
