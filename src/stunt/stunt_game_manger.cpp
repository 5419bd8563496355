// The stunt scene's manager: set-up of weather, level and car, the fog kept every
// frame, the revive prompt with its countdown, revivals, the crash sounds and the pause.
#include "stunt/stunt_game_manger.h"

#include "crash/player.h"
#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "platform/tween/tweens.h"
#include "platform/tween/typed_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "screens/saved_ints.h"
#include "state/global_values.h"
#include "state/saved_keys.h"
#include "stunt/start_point.h"
#include "stunt/stunt_level_info.h"
#include "stunt/stunt_player.h"

namespace VelmarGame {

using velmar::GameObject;

namespace {

constexpr float kReviveSeconds = 5;  // game time the bar takes to empty
constexpr const char* kStuntScene = "StuntGamePlay";
constexpr const char* kResultScene = "Gameover";

void warn(const std::string& what) {
    velmar::log::warn("StuntGameManger: " + what);
}

// An index into a list of `size`, or -1 when there is none to take. A stored or chosen
// value beyond the list falls back to `fallback` (when the list has it), with one line.
int checkedIndex(int index, int size, int fallback, const std::string& what) {
    if (index >= 0 && index < size) return index;
    if (size <= 0) {
        warn("no " + what + " to choose from");
        return -1;
    }
    const int used = fallback >= 0 && fallback < size ? fallback : 0;
    warn(what + " " + std::to_string(index) + " is not in the scene (it has " +
         std::to_string(size) + "); " + what + " " + std::to_string(used) + " instead");
    return used;
}

}  // namespace

void StuntGameManger::Weather::reflect(velmar::RecordBuilder<Weather>& r) {
    r.field("skybox", &Weather::skybox);
    r.field("isfog", &Weather::isfog);
    r.field("particale", &Weather::particale);
}

void StuntGameManger::reflect(velmar::TypeBuilder<StuntGameManger>& t) {
    t.field("LevelTemplates", &StuntGameManger::LevelTemplates);
    t.field("cars", &StuntGameManger::cars);
    t.field("driveCanvas", &StuntGameManger::driveCanvas);
    t.field("PausePanel", &StuntGameManger::gamePause, &GamePause::panel);
    t.field("drivePanel", &StuntGameManger::drivePanel);
    t.field("RevivePanel", &StuntGameManger::RevivePanel);
    t.field("ReviveBar", &StuntGameManger::ReviveBar);
    t.field("waethers", &StuntGameManger::waethers);
    t.field("driveCamera", &StuntGameManger::driveCamera);
    t.field("crashSoundAS", &StuntGameManger::crashSoundAS);
    t.field("crashAudioClips", &StuntGameManger::crashAudioClips);
    t.field("pauseBtn", &StuntGameManger::gamePause, &GamePause::button);
    t.control("ReviveMe", &StuntGameManger::ReviveMe);
    t.control("handleActiveCar", &StuntGameManger::handleActiveCar);
    t.control("LoadScene", &StuntGameManger::LoadScene);
    t.control("Pause", &StuntGameManger::Pause);
    t.control("Resume", &StuntGameManger::Resume);
}

// ---- set-up ---------------------------------------------------------------------------

void StuntGameManger::awake() {
    if (AdManagerLink* ads = AdManagerLink::current()) ads->sendLevelStart();
    instence = velmar::Handle<StuntGameManger>(this);
    makeCurrent(*this);
    if (velmar::Canvas* c = driveCanvas.get()) c->setEnabled(true);
    WeatherSet();
    LevelSet();
}

void StuntGameManger::WeatherSet() {
    weatherIndex_ =
        checkedIndex(GlobalValues::weather, static_cast<int>(waethers.size()), 1, "weather");
    const Weather* w = chosenWeather();
    if (!w) return;
    velmar::setActive(w->skybox, true);
    velmar::RenderSettings::of(world()).fog.enabled = w->isfog;
    velmar::setActive(w->particale, true);
}

const StuntGameManger::Weather* StuntGameManger::chosenWeather() const {
    if (weatherIndex_ < 0 || weatherIndex_ >= static_cast<int>(waethers.size())) return nullptr;
    return &waethers[static_cast<std::size_t>(weatherIndex_)];
}

void StuntGameManger::LevelSet() {
    BuildLevel();
    ChooseCar();
    GameObject* car = carTemplate();
    if (!car) {
        warn("no stunt car to drive");
        return;
    }
    currentCar = car;
    car->setActive(true);
    velmar::Vec3 position;
    velmar::Quat rotation;
    if (startPose(position, rotation)) {
        car->transform().setPosition(position);
        car->transform().setRotation(rotation);
    }
}

// The level in play is a copy of its template, standing on its own at the template's pose.
void StuntGameManger::BuildLevel() {
    const int level = checkedIndex(GlobalValues::selectedLevel,
                                   static_cast<int>(LevelTemplates.size()), 0, "stunt level");
    GameObject* levelTemplate =
        level >= 0 ? LevelTemplates[static_cast<std::size_t>(level)].get() : nullptr;
    if (levelTemplate) {
        const velmar::Transform& at = levelTemplate->transform();
        GameObject* built = world().instantiate(*levelTemplate, at.position(), at.rotation());
        built->setActive(true);
        currentLevel = built;
    } else if (level >= 0) {
        warn("stunt level " + std::to_string(level) + " has no template");
    }
}

// The stunt car is chosen by its own saved index, not by the garage's choice.
void StuntGameManger::ChooseCar() {
    if (SavedInts::has(SavedKeys::ActiveCar)) {
        GlobalValues::selectedCar = SavedInts::get(SavedKeys::ActiveCar);
    } else {
        GlobalValues::selectedCar = 0;
        SavedInts::set(SavedKeys::ActiveCar, 0);
    }
    // The index only grows as wrecked cars are revived: past the last car it comes round
    // to the first, which is stored so the next wreck moves on from there.
    const int carCount = cars ? static_cast<int>(cars->childCount()) : 0;
    if (carCount > 0 && (GlobalValues::selectedCar < 0 || GlobalValues::selectedCar >= carCount)) {
        if (GlobalValues::selectedCar < 0 || GlobalValues::selectedCar > carCount) {
            warn("stored stunt car " + std::to_string(GlobalValues::selectedCar) +
                 " is not in the scene; car 0 instead");
        }
        GlobalValues::selectedCar = 0;
        SavedInts::set(SavedKeys::ActiveCar, 0);
    }
}

GameObject* StuntGameManger::carTemplate() const {
    GameObject* holder = cars.get();
    const int index = GlobalValues::selectedCar;
    return holder && index >= 0 ? holder->child(static_cast<std::size_t>(index)) : nullptr;
}

bool StuntGameManger::startPose(velmar::Vec3& position, velmar::Quat& rotation) const {
    GameObject* level = currentLevel.get();
    StuntLevelInfo* info = level ? level->getComponent<StuntLevelInfo>() : nullptr;
    StartPoint* start = info ? info->LevelstartPoint.get() : nullptr;
    GameObject* pose = start ? start->CarPosition.get() : nullptr;
    if (!pose) {
        warn("the stunt level has no start point");
        return false;
    }
    position = pose->transform().position();
    rotation = pose->transform().rotation();
    return true;
}

// ---- every frame ------------------------------------------------------------------------

void StuntGameManger::update() {
    // The weather owns the fog: a change made elsewhere lasts one frame at most.
    if (const Weather* w = chosenWeather())
        velmar::RenderSettings::of(world()).fog.enabled = w->isfog;
    gamePause.update(time(), velmar::input(), true);
}

velmar::Canvas* StuntGameManger::driveControls() const {
    return driveCanvas.get();
}

// ---- the revive prompt ------------------------------------------------------------------

// Every call starts one more countdown on the same bar; the first to run out ends the
// level. Scaled game time: a pause holds the countdown too.
void StuntGameManger::crashCar() {
    if (velmar::Canvas* panel = RevivePanel.get()) panel->setEnabled(true);
    if (velmar::Canvas* c = driveCanvas.get()) c->setEnabled(false);
    velmar::Image* bar = ReviveBar.get();
    if (!bar) return;
    velmar::Handle<StuntGameManger> self(this);
    velmar::tweenFill(*bar, 0, kReviveSeconds).onComplete([self] {
        StuntGameManger* manager = self.get();
        if (!manager) return;
        // The first countdown to run out ends the level; the others end with it.
        if (velmar::Image* ended = manager->ReviveBar.get())
            velmar::Tweens::of(manager->world()).kill(*ended);
        if (velmar::Canvas* panel = manager->RevivePanel.get()) panel->setEnabled(false);
        GlobalValues::sceneName = kStuntScene;
        GlobalValues::isWinner = false;
        manager->LoadScene(kResultScene);
    });
}

void StuntGameManger::ReviveMe(std::string name) {
    GameObject* car = currentCar.get();
    StuntPlayer* stunt = car ? car->getComponent<StuntPlayer>() : nullptr;
    const int damage = stunt ? stunt->damage : 0;
    if (damage > 0) {
        if (GameObject* checkPoint = GlobalValues::checkPoint.get()) {
            ReviveAt(checkPoint->transform().position(), checkPoint->transform().rotation());
            return;
        }
        velmar::Vec3 position;
        velmar::Quat rotation;
        if (startPose(position, rotation)) ReviveAt(position, rotation);
        return;
    }
    // Wrecked: the next stunt car, in the scene the button names.
    if (velmar::Image* bar = ReviveBar.get()) velmar::Tweens::of(world()).kill(*bar);
    handleActiveCar(1);
    LoadScene(std::move(name));
}

// The copy is made from the car placed at level start, not from the car in play, which
// may itself be an earlier copy: every revival starts from the same car.
void StuntGameManger::ReviveAt(velmar::Vec3 position, velmar::Quat rotation) {
    if (velmar::Image* bar = ReviveBar.get()) {
        velmar::Tweens::of(world()).kill(*bar);
        bar->setFillAmount(1);
    }
    if (velmar::Canvas* panel = RevivePanel.get()) panel->setEnabled(false);
    GameObject* original = carTemplate();
    if (!original) {
        warn("no stunt car to revive");
        return;
    }
    GameObject* copy = world().instantiate(*original, position, rotation);
    // The intro shots belong to the level's start: a revived car goes straight back to
    // the driving view.
    if (Player* player = copy->getComponent<Player>()) velmar::setActive(player->vCams, false);
    velmar::setActive(currentCar, false);
    currentCar = copy;
    copy->setActive(true);
    if (velmar::Canvas* c = driveCanvas.get()) c->setEnabled(true);
}

void StuntGameManger::handleActiveCar(int value) {
    GlobalValues::selectedCar += value;
    SavedInts::set(SavedKeys::ActiveCar, GlobalValues::selectedCar);
}

void StuntGameManger::LoadScene(std::string name) {
    if (velmar::SceneManager* scenes = velmar::SceneManager::current()) {
        scenes->loadNow(name);
        return;
    }
    velmar::log::error("StuntGameManger: no scene manager to load \"" + name + "\"");
}

void StuntGameManger::PlayCrashSound(const velmar::Impact& impact) {
    if (velmar::AudioSource* source = crashSoundAS.get())
        velmar::playImpactSound(*source, crashAudioClips, impact, velmar::random());
}

// ---- pause ------------------------------------------------------------------------------

// Always, the revive prompt too: its countdown is game time and waits behind the panel.
void StuntGameManger::Pause() {
    gamePause.pause(time(), true);
}

void StuntGameManger::Resume() {
    gamePause.resume(time());
}

void StuntGameManger::onDisable() {
    gamePause.release(time());  // leaving the scene never leaves the game paused
}

}  // namespace VelmarGame
