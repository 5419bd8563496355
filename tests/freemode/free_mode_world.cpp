#include "freemode/free_mode_world.h"

#include <string>

namespace VelmarGame::freetest {

int FreeModeScene::activeCount(const GameObject* holder) const {
    int n = 0;
    for (std::size_t i = 0; i < holder->childCount(); ++i) n += holder->child(i)->activeSelf() ? 1 : 0;
    return n;
}

int FreeModeScene::activeCar() const {
    int found = -1;
    for (std::size_t i = 0; i < cars->childCount(); ++i) {
        if (!cars->child(i)->activeSelf()) continue;
        if (found >= 0) return -2;  // more than one
        found = static_cast<int>(i);
    }
    return found;
}

namespace {

velmar::Canvas* canvas(velmar::World& world, const std::string& name, bool enabled) {
    auto* c = world.createObject(name)->addComponent<velmar::Canvas>();
    c->setEnabled(enabled);
    return c;
}

GameObject* inactive(velmar::World& world, const std::string& name, GameObject* parent) {
    GameObject* o = world.createObject(name, parent);
    o->setActive(false);
    return o;
}

}  // namespace

FreeModeScene buildFreeModeScene(velmar::World& world, const FreeModeOptions& options,
                                 GameObject* carHolder) {
    FreeModeScene s;
    s.spawn = world.createObject("SpawnPoint");
    s.spawn->transform().setPosition(kSpawn);
    s.cars = carHolder;
    if (!s.cars) {
        s.cars = world.createObject("Cars");
        for (int i = 0; i < options.cars; ++i) {
            GameObject* car = inactive(world, "Car" + std::to_string(i), s.cars);
            car->transform().setPosition({100.0f + 10 * static_cast<float>(i), 0, 0});
            car->transform().setLocalEulerAngles({0, 30.0f * static_cast<float>(i + 1), 0});
        }
    }
    s.levels = world.createObject("Levels");
    for (std::size_t n = 0; n < options.keysPerLevel.size(); ++n) {
        GameObject* level = world.createObject("Level" + std::to_string(n), s.levels);
        for (int k = 0; k < options.keysPerLevel[n]; ++k) {
            GameObject* key = world.createObject("Key" + std::to_string(k), level);
            key->setTag("Key");
        }
    }
    s.slots = world.createObject("KeySlots");
    s.marks = world.createObject("KeyMarks");
    for (int i = 0; i < options.slots; ++i) {
        inactive(world, std::to_string(i), s.slots);
        inactive(world, std::to_string(i), s.marks);
    }
    s.drive = canvas(world, "DriveCanvas", true);
    s.complete = canvas(world, "CompleteCanvas", false);
    s.completePanel = inactive(world, "Panel", &s.complete->gameObject());
    s.revive = canvas(world, "ReviveCanvas", false);
    s.revivePanel = inactive(world, "RevivePanel", &s.revive->gameObject());
    s.reviveBar = world.createObject("ReviveBar", s.revivePanel)->addComponent<velmar::Image>();
    s.glass = inactive(world, "BrokenGlass", nullptr);
    s.crashSound = world.createObject("CrashSound")->addComponent<velmar::AudioSource>();
    s.clips.push_back(std::make_unique<velmar::AudioClip>("thud", std::vector<float>(4800, 0.2f)));

    freeModeManager* m = world.createObject("FreeModeManager")->addComponent<freeModeManager>();
    m->spawnPoint = s.spawn;
    m->cars = s.cars;
    m->DriveCanvas = s.drive;
    m->revieCanva = s.revive;
    m->ReviveBar = s.reviveBar;
    m->lvlsTrans = s.levels;
    m->completeCanvas = s.complete;
    m->uiKeysBase = s.slots;
    m->uiKeys = s.marks;
    m->crashSoundAS = s.crashSound;
    m->crashAudioClips.emplace_back(s.clips[0].get());
    m->revivePanel = s.revivePanel;
    m->brokenGlass = s.glass;
    s.manager = m;
    return s;
}

FreeModeWorld::FreeModeWorld(const FreeModeOptions& options) {
    {
        velmar::World::BuildScope build(world);
        s = buildFreeModeScene(world, options);
    }
    frames(2);
}

void FreeModeWorld::frames(int count) {
    for (int i = 0; i < count; ++i) world.runFrame(kFrame);
}

void FreeModeWorld::untilReal(double seconds) {
    while (world.time().realTime() < seconds) world.runFrame(kFrame);
}

}  // namespace VelmarGame::freetest
