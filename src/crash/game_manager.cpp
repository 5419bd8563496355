// The crash scene's manager: set-up of level, environment and car, the nitro meter, the
// camera switch and the end of an attempt.
#include "crash/game_manager.h"

#include "crash/mode_links.h"
#include "crash/player.h"
#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/impact_sound.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/motion_blur.h"
#include "platform/render/particle_effect.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "state/global_values.h"

namespace VelmarGame {

using velmar::GameObject;

namespace {

constexpr float kNosDrainPerSecond = 0.5f;  // a full meter lasts 2 s of game time
constexpr float kSlowMotionScale = 0.1f;
constexpr double kSlowMotionStart = 0.001;  // real seconds before slow motion sets in
constexpr double kSlowMotionLength = 2.0;   // real seconds
constexpr double kWonWait = 5.0;            // real seconds before the result scene
constexpr double kLostWait = 7.0;           // real seconds before the change-car panel
constexpr double kSwitchDelay = 0.2;        // real seconds of loading screen before a load
constexpr int kEasingSteps = 30;            // each attempt lowers the hurdles 1/30 unit
constexpr int kAttemptsBeforeNeutral = 2;   // chain and barrier hurdles stop counting then
constexpr const char* kResultScene = "Gameover";

// The match is exact, so an empty lvlType, as left when a level has no gameLvls entry, counts as
// neither kind.
bool levelTypeEasesLayers(const std::string& type) {
    return type == "chain" || type == "barrier";
}

// Content errors of the scene are reported once, by what is missing.
void contentError(const std::string& what) {
    velmar::log::error("GameManager: " + what);
}

}  // namespace

void GameManager::Lvls::reflect(velmar::RecordBuilder<Lvls>& r) {
    r.field("lvlType", &Lvls::lvlType);
}

void GameManager::reflect(velmar::TypeBuilder<GameManager>& t) {
    t.field("mainCam", &GameManager::mainCam);
    t.field("driveCanvas", &GameManager::driveCanvas);
    t.field("cinematicCamera", &GameManager::cinematicCamera);
    t.field("lvls", &GameManager::lvls);
    t.field("cars", &GameManager::cars);
    t.field("nosSoundAS", &GameManager::nosSoundAS);
    t.field("nosBottleHitEffect", &GameManager::nosBottleHitEffect);
    t.field("nosBtn", &GameManager::nosBtn);
    t.field("nosBtnOutline", &GameManager::nosBtnOutline);
    t.field("envs", &GameManager::envs);
    t.field("loading", &GameManager::loading);
    t.field("crashSoundAS", &GameManager::crashSoundAS);
    t.field("crashAudioClips", &GameManager::crashAudioClips);
    t.field("brokenMirrorImg", &GameManager::brokenMirrorImg);
    t.field("changeCarPanel", &GameManager::changeCarPanel);
    t.field("gameLvls", &GameManager::gameLvls);
    t.field("pausePanel", &GameManager::gamePause, &GamePause::panel);
    t.field("pauseBtn", &GameManager::gamePause, &GamePause::button);
    t.control("HandleNos", &GameManager::HandleNos);
    t.control("HandleDrag", &GameManager::HandleDrag);
    t.control("SwitchScene", &GameManager::SwitchScene);
    t.control("HandleTimescale", &GameManager::HandleTimescale);
    t.control("ChangeCar", &GameManager::ChangeCar);
    t.control("Pause", &GameManager::Pause);
    t.control("Resume", &GameManager::Resume);
}

// ---- set-up ---------------------------------------------------------------------------

void GameManager::awake() {
    // The order matters: SetLvl stores currentLvl, which SetCar then reads to find the start
    // point. A step that fails logs its error and returns, and the steps after it still run.
    Instance = velmar::Handle<GameManager>(this);
    CamData();
    SetEnv();
    SetLvl();
    SetCar();
}

void GameManager::start() {
    SendLevelStart();
    // Clears the previous attempt's result; GameFinish writes the new one.
    GlobalValues::isWinner = false;
}

void GameManager::CamData() {
    velmar::Camera* cam = mainCam.get();
    _motionBlur = cam ? cam->gameObject().getComponent<velmar::MotionBlur>() : nullptr;
}

void GameManager::SetEnv() {
    GameObject* holder = envs.get();
    int count = holder ? static_cast<int>(holder->childCount()) : 0;
    // Returning here also keeps the modulo below from dividing by zero.
    if (count == 0) {
        contentError("no environments to choose from");
        return;
    }
    // Levels share the environments in rotation: with 3 of them, level 7 gives 1. In C++ the
    // remainder keeps the sign, so level -1 gives -1, which the next line turns into 2.
    int index = GlobalValues::selectedLevel % count;
    if (index < 0) index += count;  // a negative level still picks an environment
    holder->child(static_cast<std::size_t>(index))->setActive(true);
}

void GameManager::SetLvl() {
    const int level = GlobalValues::selectedLevel;
    GameObject* holder = lvls.get();
    // The sign is tested before the cast, since a negative level would become a huge unsigned
    // index.
    GameObject* lvl =
        holder && level >= 0 ? holder->child(static_cast<std::size_t>(level)) : nullptr;
    if (!lvl) {
        contentError("no level " + std::to_string(level) + " under the level holder");
        return;
    }
    currentLvl = lvl;
    lvl->setActive(true);
    hurdle = lvl->findChild("Hurdles");
    GameObject* fireworksGroup = lvl->findChild("Fireworks");
    // Only the group's first child is kept; it stays as the level set it until OnPlayerHit shows
    // it after a win.
    fireworks = fireworksGroup ? fireworksGroup->child(0) : nullptr;
    lvlVCamTriggers = lvl->findChild("LvlVCamsTriggers");
    // Checking the upper bound is enough, as a negative level has already returned above. Without
    // an entry gameLvl keeps its empty type and the level plays on without the chain and barrier
    // rules.
    if (level < static_cast<int>(gameLvls.size())) {
        gameLvl = gameLvls[static_cast<std::size_t>(level)];
    } else {
        contentError("no gameLvls entry for level " + std::to_string(level));
    }
    // Has to follow the lines above, because EaseLvl uses both hurdle and gameLvl. The flag is
    // raised by OnPlayerHit and lowered by FinalScreen after a win.
    if (GlobalValues::isMakeHurdleEasy) EaseLvl();
}

// A level the player keeps failing sits a little lower at every attempt, and after two
// attempts a chain or barrier no longer counts as a hurdle at all.
void GameManager::EaseLvl() {
    const int attempts = GlobalValues::hitCount;
    if (GameObject* group = hurdle.get()) {
        velmar::Transform& t = group->transform();
        // Both counts are cast to float so the division keeps its fraction: 3 attempts give a drop
        // of 0.1, where integer division would give 0.
        float drop = static_cast<float>(attempts) / static_cast<float>(kEasingSteps);
        t.setPosition(t.position() - velmar::Vec3(0, drop, 0));
    }
    if (levelTypeEasesLayers(gameLvl.lvlType) && attempts >= kAttemptsBeforeNeutral) {
        // The search covers the whole world by tag, so it also reaches tagged objects outside the
        // level's "Hurdles" group.
        for (GameObject* o : world().findObjectsWithTag("Hurdle")) o->setLayer(0);
    }
}

void GameManager::SetCar() {
    const int index = GlobalValues::selectedCar;
    GameObject* holder = cars.get();
    GameObject* car =
        holder && index >= 0 ? holder->child(static_cast<std::size_t>(index)) : nullptr;
    if (!car) {
        contentError("no car " + std::to_string(index) + " under the car holder");
        return;
    }
    car->setActive(true);
    // With no level or no "PlayerStartPoint" the car stays where the scene placed it.
    if (GameObject* lvl = currentLvl.get()) {
        if (GameObject* startPoint = lvl->findChild("PlayerStartPoint")) {
            const velmar::Transform& at = startPoint->transform();
            car->transform().setPositionAndRotation(at.position(), at.rotation());
        }
    }
    // May be null when the car has no Player; every use in this class checks for that.
    currentPlayer = car->getComponent<Player>();
}

// The seam to the ad manager: only a scene that carries one sends the level start.
void GameManager::SendLevelStart() {
    if (AdManagerLink* ads = AdManagerLink::current()) ads->sendLevelStart();
}

// ---- nitro --------------------------------------------------------------------------

void GameManager::HandleNos(bool isNos) {
    // Paused, nitro would set the car's speed where nothing moves; letting go still counts.
    if (isPaused() && isNos) return;
    velmar::Image* meter = nosBtnOutline.get();
    bool empty = !meter || meter->fillAmount() <= 0;
    if (isGameFinish || empty) {
        if (velmar::Button* b = nosBtn.get()) b->setInteractable(false);
        if (Player* p = currentPlayer.get()) p->ResetNos();
        return;
    }
    isApplyingNos = isNos;
    if (Player* p = currentPlayer.get()) {
        if (isNos) {
            p->ApplyNos();
        } else {
            p->ResetNos();
        }
    }
}

void GameManager::update() {
    if (isApplyingNos) DrainNos();
    // Greyed out, and deaf to its keys, while it could not pause: the objective panel
    // that holds the level answers the pad's Start too.
    gamePause.update(time(), velmar::input(), !isGameFinish);
}

void GameManager::DrainNos() {
    velmar::Image* meter = nosBtnOutline.get();
    if (!meter) return;
    // Uses game time, so the drain slows with slow motion. A 0.02 s frame takes 0.01 off the
    // meter.
    float fill = meter->fillAmount() - kNosDrainPerSecond * time().deltaTime();
    if (fill > 0) {
        meter->setFillAmount(fill);
        return;
    }
    // A step can overshoot, for example 0.005 - 0.01, so the fill is set to exactly 0. HandleNos
    // then sees an empty meter and refuses nitro until a bottle refills it.
    meter->setFillAmount(0);
    if (velmar::Button* b = nosBtn.get()) b->setInteractable(false);
    isApplyingNos = false;
    if (Player* p = currentPlayer.get()) p->ResetNos();
}

// Fills the meter completely whatever was left, and makes the button usable again after DrainNos
// or HandleNos disabled it. The single effect object is moved to the bottle before it plays.
void GameManager::HandleNosEffect(velmar::Transform& collBottleTrans) {
    if (velmar::Button* b = nosBtn.get()) b->setInteractable(true);
    if (velmar::Image* meter = nosBtnOutline.get()) meter->setFillAmount(1);
    if (velmar::AudioSource* sound = nosSoundAS.get()) sound->play();
    if (velmar::ParticleEffect* effect = nosBottleHitEffect.get()) {
        effect->transform().setPositionAndRotation(collBottleTrans.position(),
                                                   collBottleTrans.rotation());
        effect->play();
    }
}

void GameManager::HandleDrag() {
    if (Player* p = currentPlayer.get()) p->HandleDrag();
}

// ---- cameras and controls -------------------------------------------------------------

// An attempt that ended before the intro did (a prop hit the waiting car) keeps its end
// shot: the controls are not handed over to a wreck.
void GameManager::StartGame() {
    if (isGameFinish) return;
    HandleCinematic(false);
    if (velmar::Canvas* c = driveCanvas.get()) c->setEnabled(true);
}

// ---- pause ----------------------------------------------------------------------------

// Only while the level is in play (the intro and the drive; the window losing focus
// pauses the intro too): an ended attempt has its own slow motion and end shots.
// Nitro waits for the resume.
void GameManager::Pause() {
    gamePause.pause(time(), !isGameFinish);
}

void GameManager::Resume() {
    gamePause.resume(time());
}

void GameManager::HandleCinematic(bool isCinematic) {
    velmar::setActive(cinematicCamera, isCinematic);
    if (velmar::Camera* cam = mainCam.get()) cam->setEnabled(!isCinematic);
}

void GameManager::HandleTimescale(float value) {
    // The value stays until something else sets it; HurdleHitCams and onDisable both overwrite it.
    time().setScale(value);
}

void GameManager::ChangeCar() {
    GameObject* holder = cars.get();
    int count = holder ? static_cast<int>(holder->childCount()) : 0;
    // Changes only the stored choice; SetCar applies it the next time a manager awakes. With 3
    // cars the index runs 0, 1, 2, 0, and with no holder it becomes 0.
    GlobalValues::selectedCar += 1;
    if (GlobalValues::selectedCar >= count) GlobalValues::selectedCar = 0;
}

void GameManager::PlayCrashSound(const velmar::Impact& impact) {
    if (velmar::AudioSource* source = crashSoundAS.get())
        velmar::playImpactSound(*source, crashAudioClips, impact, velmar::random());
}

// ---- scene switching ------------------------------------------------------------------

void GameManager::SwitchScene(std::string id) {
    velmar::setActive(loading, true);
    startSequence(SwitchNow(std::move(id)));
}

velmar::Sequence GameManager::SwitchNow(std::string id) {
    // Real time lets the wait finish even when the time scale is 0.
    co_await velmar::waitReal(kSwitchDelay);
    LoadInBackground(id);
}

// A scene name the build does not have is reported by the scene manager, and the
// current scene plays on.
void GameManager::LoadInBackground(const std::string& scene) {
    if (velmar::SceneManager* scenes = velmar::SceneManager::current()) {
        scenes->loadInBackground(scene);
        return;
    }
    velmar::log::error("GameManager: no scene manager to load \"" + scene + "\"");
}

// ---- end of the attempt ---------------------------------------------------------------

void GameManager::OnPlayerHit(bool isHitWithHurdle) {
    if (isGameFinish) return;
    isGameFinish = true;
    GlobalValues::hitCount += 1;
    GlobalValues::isMakeHurdleEasy = true;
    velmar::setActive(lvlVCamTriggers, gameLvl.lvlType == "chain");
    if (isHitWithHurdle) {
        velmar::setActive(brokenMirrorImg, true);
        isPlayerHit = true;
    } else {
        velmar::setActive(fireworks, true);
    }
    HandleCinematic(true);
    if (velmar::Canvas* c = driveCanvas.get()) c->setEnabled(false);
    startSequence(HurdleHitCams());
}

// Slow motion, timed in real time so the time scale it sets does not stretch it.
velmar::Sequence GameManager::HurdleHitCams() {
    co_await velmar::waitReal(kSlowMotionStart);
    time().setScale(kSlowMotionScale);
    co_await velmar::waitReal(kSlowMotionLength);
    time().setScale(1);
    // Must come before FinalScreen, which reads isWinner as it starts. Counted from the hit, the
    // result scene loads after about 7 real seconds and the change-car panel shows after about 9.
    GameFinish();
    startSequence(FinalScreen());
}

void GameManager::GameFinish() {
    GlobalValues::isWinner = !isPlayerHit;
}

velmar::Sequence GameManager::FinalScreen() {
    const bool won = GlobalValues::isWinner;
    co_await velmar::waitReal(won ? kWonWait : kLostWait);
    if (won) {
        GlobalValues::isMakeHurdleEasy = false;
        GlobalValues::hitCount = 0;
        LoadInBackground(kResultScene);
    } else {
        velmar::setActive(changeCarPanel, true);
    }
}

void GameManager::onDisable() {
    gamePause.release(time());
    time().setScale(1);  // leaving the scene never leaves the game in slow motion
}

}  // namespace VelmarGame
