// The world the screens tests play in: a fresh game state, app services, input and
// event system, an empty settings store in a temporary folder, and a scene manager
// over a small content folder whose scenes hold one marker object each ("Menu" holds
// "MenuScreen"), so a test sees which scene was loaded and when.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/store/settings_store.h"

namespace VelmarGame::screentest {

inline constexpr double kFrame = 1.0 / 60;

class ScreensWorld {
public:
    ScreensWorld();
    ~ScreensWorld();
    ScreensWorld(const ScreensWorld&) = delete;
    ScreensWorld& operator=(const ScreensWorld&) = delete;

    velmar::World world;
    std::filesystem::path storeDir;
    std::unique_ptr<velmar::SettingsStore> store;
    velmar::SceneRegistry registry;
    std::unique_ptr<velmar::SceneManager> scenes;
    std::vector<std::string> loaded;  // every scene swapped in, in order

    velmar::GameObject* object(const std::string& name, velmar::GameObject* parent = nullptr,
                               bool active = true);
    // Objects created inside the returned scope come alive together when it ends, as
    // the objects of one scene load do.
    std::unique_ptr<velmar::World::BuildScope> build() {
        return std::make_unique<velmar::World::BuildScope>(world);
    }
    velmar::Handle<velmar::AudioClip> clip(const std::string& name, double seconds = 1.0);

    void frames(int count);
    void untilReal(double seconds);  // frames until real time has reached `seconds`
    double now() { return world.time().realTime(); }
    // The scene loaded last; "" while none was.
    const std::string& scene() const { return scenes->currentScene(); }

private:
    std::vector<std::unique_ptr<velmar::AudioClip>> clips_;
};

}  // namespace VelmarGame::screentest
