// The stunt car's zones and the props it wakes.
#include "stunt/stunt_player.h"

#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_manager.h"
#include "screens/saved_ints.h"
#include "state/global_values.h"
#include "state/saved_keys.h"
#include "stunt/stunt_game_manger.h"

namespace VelmarGame {

namespace {
constexpr const char* kStuntScene = "StuntGamePlay";
constexpr const char* kResultScene = "Gameover";
}  // namespace

void StuntPlayer::reflect(velmar::TypeBuilder<StuntPlayer>& t) {
    t.field("playerID", &StuntPlayer::playerID, {0, 1000});
    t.field("damage", &StuntPlayer::damage, {-1000, 1000});
    t.field("Smoke", &StuntPlayer::Smoke);
    t.field("Fire", &StuntPlayer::Fire);
    t.field("crashCam", &StuntPlayer::crashCam);
}

void StuntPlayer::onTriggerEnter(velmar::Collider& other) {
    velmar::GameObject& zone = other.gameObject();
    if (zone.compareTag("Finish")) {
        Finish();
    } else if (zone.compareTag("Fail")) {
        // The car rolls on under physics while the countdown runs.
        if (StuntGameManger* manager = StuntGameManger::instence.get()) manager->crashCar();
    } else if (zone.compareTag("CheckPoint")) {
        // The last one entered wins, also when it lies behind an earlier one.
        GlobalValues::checkPoint = velmar::Handle<velmar::GameObject>(&zone);
    }
}

// Won: the next stunt level opens (stored progress never goes down) and the result
// screen shows the win, with the way back to the stunt scene.
void StuntPlayer::Finish() {
    GlobalValues::isWinner = true;
    GlobalValues::sceneName = kStuntScene;
    const std::string key = SavedKeys::totalLvlUnlock(GlobalValues::selectedMode);
    if (SavedInts::get(key) < GlobalValues::selectedLevel + 1) {
        SavedInts::set(key, GlobalValues::selectedLevel + 1);
    }
    velmar::log::debug(std::to_string(SavedInts::get(key)));
    if (velmar::SceneManager* scenes = velmar::SceneManager::current())
        scenes->loadNow(kResultScene);
}

// A prop held still until the car touches it: from then on it moves under physics.
void StuntPlayer::onCollisionEnter(const velmar::Collision& collision) {
    velmar::GameObject* other = collision.gameObject;
    if (!other || world().layers().nameOf(other->layer()) != "PreventPlayerColl") return;
    velmar::log::debug(other->name());
    if (auto* body = other->getComponent<velmar::Rigidbody>()) body->setKinematic(false);
}

}  // namespace VelmarGame
