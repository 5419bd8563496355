// The shared scene-switch steps of the screens.
#include "screens/scene_switch.h"

#include "platform/app/log.h"
#include "platform/scene/scene_manager.h"

namespace VelmarGame {

namespace {

// Both loads look up the manager here, so the error names the scene that was wanted. Callers must
// test the result for null.
velmar::SceneManager* scenes(std::string_view sceneId) {
    velmar::SceneManager* manager = velmar::SceneManager::current();
    if (!manager) {
        velmar::log::error("screens: no scene manager to load \"" + std::string(sceneId) + "\"");
    }
    return manager;
}

}  // namespace

// The id and the handle are taken by value because the coroutine outlives the call: references
// could dangle by the time the wait ends.
velmar::Sequence SceneSwitch::afterRealWait(double realSeconds, std::string sceneId,
                                            velmar::Handle<velmar::GameObject> overlay) {
    co_await velmar::waitReal(realSeconds);
    if (!loadInBackground(sceneId)) {
        if (velmar::GameObject* shown = overlay.get()) shown->setActive(false);
    }
}

void SceneSwitch::showOverlay(const velmar::Handle<velmar::GameObject>& loading) {
    if (velmar::GameObject* overlay = loading.get()) overlay->setActive(true);
}

bool SceneSwitch::loadInBackground(std::string_view sceneId) {
    velmar::SceneManager* manager = scenes(sceneId);
    // False covers both a missing manager and a refused load, and afterRealWait hides its overlay
    // in either case.
    return manager && manager->loadInBackground(sceneId);
}

void SceneSwitch::loadNow(std::string_view sceneId) {
    if (velmar::SceneManager* manager = scenes(sceneId)) manager->loadNow(sceneId);
}

}  // namespace VelmarGame
