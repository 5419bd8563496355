// A small stunt scene built in code: the manager with its canvases, revive bar, weathers
// and crash sound; level templates, each with a start point and two checkpoints; and
// stunt cars with a body, a damage counter and their smoke, fire and wreck camera. A
// settings store in a temporary folder and a scene manager over marker scenes
// ("Gameover" holds "GameoverScreen") let a test see what was stored and loaded.
// Physics runs without gravity, so a car stays where it is put.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/store/settings_store.h"
#include "stunt/stunt_game_manger.h"
#include "stunt/stunt_player.h"

namespace velmar {
class Canvas;
class Image;
}  // namespace velmar

namespace VelmarGame::stunttest {

using velmar::GameObject;
using velmar::Vec3;

inline constexpr double kFrame = 1.0 / 60;

struct StuntOptions {
    std::vector<int> carDamage{6, 4, 9};  // one car per entry, with its start damage
    int levels = 2;
    int weathers = 3;  // Day, Dusk (fog), Night (fog, rain)
};

class StuntWorld {
public:
    explicit StuntWorld(const StuntOptions& options = {});
    ~StuntWorld();
    StuntWorld(const StuntWorld&) = delete;
    StuntWorld& operator=(const StuntWorld&) = delete;

    // Builds the scene: set-up runs with the game state and store as they are now.
    void load();

    velmar::World world;
    std::filesystem::path storeDir;
    std::unique_ptr<velmar::SettingsStore> store;
    velmar::SceneRegistry registry;
    std::unique_ptr<velmar::SceneManager> scenes;
    std::vector<std::string> loaded;  // every scene swapped in, in order
    // The game state as each scene came in (isWinner, sceneName).
    std::vector<std::pair<bool, std::string>> stateAtLoad;

    StuntGameManger* manager = nullptr;
    velmar::Canvas* driveCanvas = nullptr;
    velmar::Canvas* revivePanel = nullptr;
    velmar::Image* reviveBar = nullptr;
    GameObject* cars = nullptr;
    std::vector<GameObject*> skies, templates;
    GameObject* rain = nullptr;
    GameObject* pausePanel = nullptr;

    GameObject* currentCar() const { return manager->currentCar.get(); }
    StuntPlayer* stuntOf(GameObject* car) const { return car->getComponent<StuntPlayer>(); }
    GameObject* level() const { return manager->currentLevel.get(); }
    GameObject* checkPoint(int i) const;  // of the level in play
    // Cars under Cars and revived copies: every root object that carries a StuntPlayer.
    std::vector<GameObject*> allCars() const;

    void frames(int count);
    void untilGame(double seconds);  // frames until game time has reached `seconds`

private:
    StuntOptions options_;
};

}  // namespace VelmarGame::stunttest
