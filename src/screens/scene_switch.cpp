// The shared scene-switch steps of the screens.
#include "screens/scene_switch.h"

#include "platform/app/log.h"
#include "platform/scene/scene_manager.h"

namespace VelmarGame {

namespace {

velmar::SceneManager* scenes(std::string_view sceneId) {
    velmar::SceneManager* manager = velmar::SceneManager::current();
    if (!manager) {
        velmar::log::error("screens: no scene manager to load \"" + std::string(sceneId) + "\"");
    }
    return manager;
}

}  // namespace

velmar::Sequence SceneSwitch::afterRealWait(double realSeconds, std::string sceneId) {
    co_await velmar::waitReal(realSeconds);
    loadInBackground(sceneId);
}

void SceneSwitch::showOverlay(const velmar::Handle<velmar::GameObject>& loading) {
    if (velmar::GameObject* overlay = loading.get()) overlay->setActive(true);
}

void SceneSwitch::loadInBackground(std::string_view sceneId) {
    if (velmar::SceneManager* manager = scenes(sceneId)) manager->loadInBackground(sceneId);
}

void SceneSwitch::loadNow(std::string_view sceneId) {
    if (velmar::SceneManager* manager = scenes(sceneId)) manager->loadNow(sceneId);
}

}  // namespace VelmarGame
