// The stunt tests' world.
#include "stunt/stunt_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "crash/crash_components.h"
#include "platform/app/app_services.h"
#include "platform/app/random.h"
#include "platform/core/component_registry.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_components.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/store_access.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_components.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"
#include "stunt/start_point.h"
#include "stunt/stunt_components.h"
#include "stunt/stunt_level_info.h"

namespace VelmarGame::stunttest {

namespace {

std::filesystem::path freshStoreDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("velmar-stunt-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    return dir;
}

GameObject* inactive(velmar::World& world, const std::string& name, GameObject* parent) {
    GameObject* o = world.createObject(name, parent);
    o->setActive(false);
    return o;
}

}  // namespace

StuntWorld::StuntWorld(const StuntOptions& options)
    : storeDir(freshStoreDir()),
      store(std::make_unique<velmar::SettingsStore>(storeDir)),
      registry(std::string(VELMAR_SOURCE_DIR) + "/tests/stunt/fixtures"),
      options_(options) {
    resetGlobalValues();
    GlobalValues::selectedMode = GameModes::Stunt;
    GlobalValues::selectedLevel = 0;
    velmar::resetServices();
    velmar::resetInput();
    velmar::random().seed(velmar::Random::kDefaultSeed);
    velmar::setCurrentSettingsStore(store.get());
    // Copies (the level built from its template, a revived car) need every type known.
    velmar::ComponentRegistry& types = velmar::ComponentRegistry::global();
    velmar::registerPhysicsComponents(types);
    velmar::registerUiComponents(types);
    registerCrashComponents(types);
    registerStuntComponents(types);
    velmar::input().attach(world);
    auto error = world.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json");
    EXPECT_FALSE(error) << *error;
    error = registry.load();
    EXPECT_FALSE(error) << *error;
    velmar::PhysicsWorld::of(world).setGravity(Vec3(0));
    scenes = std::make_unique<velmar::SceneManager>(world, registry);
    scenes->sceneLoaded.add([this](const std::string& name) {
        loaded.push_back(name);
        stateAtLoad.emplace_back(GlobalValues::isWinner, GlobalValues::sceneName);
    });
}

StuntWorld::~StuntWorld() {
    scenes.reset();
    velmar::setCurrentSettingsStore(nullptr);
    velmar::resetInput();
    velmar::resetServices();
    resetGlobalValues();
    std::filesystem::remove_all(storeDir);
}

void StuntWorld::load() {
    velmar::World::BuildScope build(world);

    GameObject* canvasObject = world.createObject("DriveCanvas");
    driveCanvas = canvasObject->addComponent<velmar::Canvas>();
    driveCanvas->setEnabled(false);
    GameObject* reviveObject = world.createObject("ReviveCanvas");
    revivePanel = reviveObject->addComponent<velmar::Canvas>();
    revivePanel->setEnabled(false);
    reviveBar = world.createObject("Bar", reviveObject)->addComponent<velmar::Image>();
    reviveBar->setFillAmount(1);
    pausePanel = inactive(world, "PausePanel", nullptr);

    GameObject* weathers = world.createObject("Weathers");
    std::vector<StuntGameManger::Weather> records;
    rain = inactive(world, "Rain", nullptr);
    for (int i = 0; i < options_.weathers; ++i) {
        skies.push_back(inactive(world, "Sky" + std::to_string(i), weathers));
        StuntGameManger::Weather w;
        w.skybox = skies.back();
        w.isfog = i > 0;
        if (i == 2) w.particale = rain;
        records.push_back(w);
    }

    GameObject* holder = inactive(world, "LevelTemplates", nullptr);
    for (int i = 0; i < options_.levels; ++i) {
        GameObject* lvl = world.createObject("Level" + std::to_string(i), holder);
        const float x = 100.0f * static_cast<float>(i);
        GameObject* start = world.createObject("Start", lvl);
        start->transform().setPositionAndRotation({x, 1, 5}, velmar::quatFromEuler({0, 30, 0}));
        start->addComponent<StartPoint>()->CarPosition = start;
        auto* info = lvl->addComponent<StuntLevelInfo>();
        info->LevelstartPoint = start->getComponent<StartPoint>();
        for (int c = 0; c < 2; ++c) {
            GameObject* cp = world.createObject("CP" + std::to_string(c), lvl);
            cp->setTag("CheckPoint");
            cp->transform().setPositionAndRotation(
                {x, 1, 50.0f + 40.0f * static_cast<float>(c)},
                velmar::quatFromEuler({0, -20.0f * static_cast<float>(c + 1), 0}));
            cp->addComponent<velmar::BoxCollider>()->setTrigger(true);
            info->checkPoints.push_back(cp);
        }
        templates.push_back(lvl);
    }

    cars = world.createObject("Cars");
    for (std::size_t i = 0; i < options_.carDamage.size(); ++i) {
        GameObject* car = inactive(world, "Car" + std::to_string(i), cars);
        car->addComponent<velmar::Rigidbody>();
        car->addComponent<velmar::BoxCollider>();
        auto* stunt = car->addComponent<StuntPlayer>();
        stunt->playerID = static_cast<int>(i);
        stunt->damage = options_.carDamage[i];
        stunt->Smoke = inactive(world, "Smoke", car);
        stunt->Fire = inactive(world, "Fire", car);
        stunt->crashCam = inactive(world, "CrashCam", car);
    }

    GameObject* managerObject = world.createObject("StuntGameManger");
    managerObject->setActive(false);  // set up once every field is in place
    manager = managerObject->addComponent<StuntGameManger>();
    for (GameObject* t : templates) manager->LevelTemplates.emplace_back(t);
    manager->cars = cars;
    manager->driveCanvas = driveCanvas;
    manager->RevivePanel = revivePanel;
    manager->ReviveBar = reviveBar;
    manager->gamePause.panel = pausePanel;
    manager->waethers = records;
    managerObject->setActive(true);
}

GameObject* StuntWorld::checkPoint(int i) const {
    return level() ? level()->findChild("CP" + std::to_string(i)) : nullptr;
}

std::vector<GameObject*> StuntWorld::allCars() const {
    std::vector<GameObject*> found;
    for (std::size_t i = 0; i < cars->childCount(); ++i) found.push_back(cars->child(i));
    for (GameObject* root : world.roots()) {
        if (root->getComponent<StuntPlayer>()) found.push_back(root);
    }
    return found;
}

void StuntWorld::frames(int count) {
    for (int i = 0; i < count; ++i) world.runFrame(kFrame);
}

void StuntWorld::untilGame(double seconds) {
    while (world.time().gameTime() < seconds - 1e-9) world.runFrame(kFrame);
}

}  // namespace VelmarGame::stunttest
