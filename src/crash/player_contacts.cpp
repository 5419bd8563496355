// The car's contact logic: what its collisions and trigger zones mean in each mode.
//
// Crash mode: the first touch of a "Hurdles" object wrecks the car and loses the level,
// the "FinishArea" zone wins it, nitro bottles refill the meter and camera zones switch
// views. Stunt mode: hurdles and "Crasher" objects wear the stunt car's damage counter
// down until it is wrecked. Free mode: hard impacts tear the hinged panels off, and
// with none left the next one ends the level. Every contact dents the body by the
// car's speed and may play a crash sound, at most one per cooldown: the first hard hit
// sounds in the frame it happens, in every mode, chosen and as loud as the hit was hard.
//
// One cooldown serves both steps of a collision. Only the step whose mode has a sound
// to play takes its turn: the free-mode step when a free-mode manager is there, the
// contact step otherwise. (Were the free-mode step to restart it in every mode, it
// would run first and leave a crash or stunt collision silent for the next half
// second, which in slow motion is five seconds of silence after the crash.)
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "crash/car_part.h"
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
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/typed_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/vcam/virtual_camera.h"
#include "platform/vehicle/car_controller.h"
#include "state/global_values.h"

namespace VelmarGame {

using velmar::GameObject;

namespace {

constexpr std::size_t kCarAudioSources = 8;
constexpr float kFadedVolume = 0.01f;
constexpr float kFadeTime = 2.0f;            // real seconds: the fade runs through slow motion
constexpr int kWheelEntries = 4;             // carParts 0-3 are the wheels
constexpr float kBodyPieceStep = 1.0f / 40;  // seconds between body pieces coming off
constexpr float kFirstWheelDelay = 0.5f;
constexpr float kHardImpact = 6;  // whole m/s above which a panel is hit
constexpr int kSmokeAtDamage = 4;
constexpr float kWreckDrag = 10;
constexpr double kReviveDelay = 8.0;  // game seconds from the stunt wreck to the prompt
constexpr std::size_t kEndShot = 2;   // child of vCams
constexpr std::size_t kFallbackShot = 1;

void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

bool Player::OnLayer(const GameObject& object, const char* layerName) const {
    return world().layers().nameOf(object.layer()) == layerName;
}

float Player::ImpactSpeed() {
    velmar::Rigidbody* body = _rigidbody.get();
    float v = body ? glm::length(body->velocity()) : 0.0f;
    if (velmar::CarController* controller = _carController.get()) {
        controller->deformationRandomness = v;
    }
    return v;
}

// At most one crash sound every delayCrashSound. A wreck that keeps rolling touches the
// ground again and again, each touch at nearly the speed it still slides at: heard as
// the hits they are, that would boom every half second. So a hit that comes while the
// car is still in the middle of a run of hits sounds only when it is harder than any
// heard in the run; the rest of the roll is left to the body's scrape. A hit after a
// quiet moment (no touch for delayCrashSound) opens a new run and sounds.
bool Player::CrashSoundDue(float speed) {
    const float now = static_cast<float>(time().gameTime());
    const bool inRun = now <= lastCrashContact + delayCrashSound;
    lastCrashContact = now;
    if (!(now > lastCrashSound + delayCrashSound)) return false;
    if (inRun && !(speed > crashRunSpeed)) return false;
    crashRunSpeed = speed;
    lastCrashSound = now;
    return true;
}

// ---- collisions -----------------------------------------------------------------------

void Player::onCollisionEnter(const velmar::Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    const std::string& layerName = world().layers().nameOf(other->layer());
    velmar::log::debug(layerName);
    if (layerName != "Hurdles") isGround = false;
    // The sound follows how hard the two met (their speed of approach), where they met.
    const velmar::Impact impact{collision.relativeSpeed, collision.point};
    OnColl_FreeMode(*other, impact);
    OnColl(*other, impact);
}

void Player::OnColl(GameObject& collObj, const velmar::Impact& impact) {
    ImpactSpeed();
    GameManager* gm = crashManager();
    if (isCrashMode(GlobalValues::selectedMode)) {
        if (gm && CrashSoundDue(impact.speed)) gm->PlayCrashSound(impact);
    } else if (StuntManagerLink* stunt = StuntManagerLink::current()) {
        if (CrashSoundDue(impact.speed)) stunt->PlayCrashSound(impact);
    }
    if (gm && gm->isGameFinish) return;
    StuntCarLink* stuntCar = StuntCarLink::on(gameObject());
    if (OnLayer(collObj, "Hurdles") && !isPlayerCollided) HurdleRule(stuntCar);
    if (OnLayer(collObj, "Crasher")) {
        if (stuntCar) CrasherRule(*stuntCar);
    } else {
        velmar::log::debug("Layer Not Found");
    }
}

// A hurdle costs the stunt car one point per visit (touching it again without touching
// anything else in between is free) and wrecks it at the end; in crash mode the first
// hurdle touch wrecks the car and loses the level.
void Player::HurdleRule(StuntCarLink* stunt) {
    const int mode = GlobalValues::selectedMode;
    if (stunt) {
        if (mode >= GameModes::Stunt && !isGround) {
            stunt->addDamage(-1);
            isGround = true;
        }
        if (mode >= GameModes::Stunt && stunt->damageLeft() <= kSmokeAtDamage) {
            setActive(stunt->smokeObject(), true);
        }
    }
    // The stunt manager's count is fixed at 0; a scene without one reads it so as well.
    StuntManagerLink* manager = StuntManagerLink::current();
    const int count = manager ? manager->stuntCount() : 0;
    if (stunt && count <= 1 && mode == GameModes::Stunt &&
        GlobalValues::currentcarDamage >= stunt->damageLeft()) {
        isPlayerCollided = true;
        SoundFade();
        BreakUp();
        EndShot();
        Crash(*stunt);
    } else if (isCrashMode(mode)) {
        isPlayerCollided = true;
        SoundFade();
        BreakUp();
        EndShot();
        if (GameManager* gm = crashManager()) gm->OnPlayerHit(true);
    }
}

// A "Crasher" halves what is left of the stunt car (rounding towards zero).
void Player::CrasherRule(StuntCarLink& stunt) {
    stunt.setDamageLeft(stunt.damageLeft() / 2);
    if (GlobalValues::selectedMode != GameModes::Stunt || stunt.damageLeft() > 0) return;
    isPlayerCollided = true;
    SoundFade();
    BreakUp();
    GameObject* shots = vCams.get();
    if (GameObject* shot = shots ? shots->child(kEndShot) : nullptr) {
        if (!shot->activeSelf()) shot->setActive(true);
    }
    Crash(stunt);
}

void Player::OnColl_FreeMode(GameObject& collObj, const velmar::Impact& impact) {
    // The body's speed is read once the physics step has resolved the contact: a car
    // that met a wall head-on has all but stopped by then. How hard the hit was is the
    // larger of that and the speed at which the two met.
    const float v = std::max(ImpactSpeed(), impact.speed);
    FreeModeLink* freeMode = FreeModeLink::current();
    if (std::trunc(v) > kHardImpact) {
        if (bodyPartsList.empty() && freeMode) {
            if (velmar::Canvas* controls = freeMode->driveControls()) controls->setEnabled(false);
            freeMode->crash();
            return;
        }
        if (!bodyPartsList.empty()) {
            int pick = velmar::random().index(static_cast<int>(bodyPartsList.size()));
            GameObject* panel = bodyPartsList[static_cast<std::size_t>(pick)].get();
            if (CarPart* part = panel ? panel->getComponent<CarPart>() : nullptr) part->OnHit();
        }
    }
    if (freeMode && CrashSoundDue(impact.speed)) freeMode->PlayCrashSound(impact);
    if (!OnLayer(collObj, "OnlyPlayerColl")) return;
    isPlayerCollided = true;
    SoundFade();
    if (partCount <= static_cast<int>(carParts.size()) - 1) {
        DropCarParts(carParts[static_cast<std::size_t>(partCount)],
                     static_cast<float>(partCount) * kBodyPieceStep, false);
        partCount += 1;
    }
}

// ---- trigger zones --------------------------------------------------------------------

void Player::onTriggerEnter(velmar::Collider& other) {
    GameObject& zone = other.gameObject();
    GameManager* gm = crashManager();
    if (zone.compareTag("Key")) {
        zone.setActive(false);
        if (FreeModeLink* freeMode = FreeModeLink::current()) freeMode->ShowUIKey();
    }
    if (zone.compareTag("NosBottle")) {
        zone.setActive(false);
        if (gm) gm->HandleNosEffect(zone.transform());
        return;
    }
    if (zone.compareTag("FinishArea") && !isPlayerCollided) {
        if (gm && gm->isGameFinish) return;
        EndShot();
        if (gm) gm->OnPlayerHit(false);
        SoundFade();
        return;
    }
    if (zone.compareTag("VCamTrigger")) {
        if (gm) gm->HandleCinematic(true);
        if (GameObject* shot = zone.child(0)) {
            shot->setActive(true);
            if (auto* cam = shot->getComponent<velmar::VirtualCamera>()) {
                cam->setLookAt(velmar::Handle<GameObject>(&gameObject()));
            }
        } else if (GameObject* shots = vCams.get()) {
            setActive(shots->child(kFallbackShot), true);
        }
        return;
    }
    if (zone.compareTag("MainCamTrigger")) {
        if (gm) gm->HandleCinematic(false);
        return;
    }
    // A zone has no contact of its own: it is met at the car's speed, where the car is.
    velmar::Rigidbody* body = _rigidbody.get();
    OnColl(zone,
           velmar::Impact{body ? glm::length(body->velocity()) : 0.0f, transform().position()});
}

// ---- shared steps ---------------------------------------------------------------------

// The car's sounds die away over real time, so the fade runs at full speed during slow
// motion.
void Player::SoundFade() {
    GameObject* audios = carAllAudios.get();
    if (!audios) return;
    for (std::size_t i = 0; i < kCarAudioSources; ++i) {
        GameObject* child = audios->child(i);
        auto* source = child ? child->getComponent<velmar::AudioSource>() : nullptr;
        if (!source) continue;
        velmar::tweenVolume(*source, kFadedVolume, kFadeTime).ease(velmar::Ease::Linear).unscaled();
    }
}

// Body pieces come off one after another, then one to three wheels (the same wheel may
// be drawn twice; its second drop finds it gone already).
void Player::BreakUp() {
    const int entries = static_cast<int>(carParts.size());
    for (int j = kWheelEntries; j < entries; ++j) {
        DropCarParts(carParts[static_cast<std::size_t>(j)], static_cast<float>(j) * kBodyPieceStep,
                     false);
    }
    velmar::Random& rng = velmar::random();
    int i = 0;
    do {
        int wheel = rng.intInclusive(0, kWheelEntries - 1);
        if (wheel < entries) {
            DropCarParts(carParts[static_cast<std::size_t>(wheel)],
                         static_cast<float>(i) + kFirstWheelDelay, true);
        }
        ++i;
    } while (i < rng.intInclusive(1, 3));
}

// The end shot stays where it was when the car drives or flies on.
void Player::EndShot() {
    GameObject* shots = vCams.get();
    GameObject* shot = shots ? shots->child(kEndShot) : nullptr;
    if (!shot) return;
    shot->setParent(nullptr, true);
    shot->setActive(true);
}

// ---- off the world ----------------------------------------------------------------

void Player::FellOffTheWorld() {
    if (isPlayerCollided) return;
    isPlayerCollided = true;
    SoundFade();
    EndShot();
    if (GameManager* gm = crashManager()) {
        gm->OnPlayerHit(true);
    } else if (StuntCarLink* stunt = StuntCarLink::on(gameObject());
               stunt && StuntManagerLink::current()) {
        Crash(*stunt);
    } else if (FreeModeLink* freeMode = FreeModeLink::current()) {
        if (velmar::Canvas* controls = freeMode->driveControls()) controls->setEnabled(false);
        freeMode->crash();
    }
}

// ---- the stunt wreck ------------------------------------------------------------------

void Player::Crash(StuntCarLink& stuntPlayer) {
    if (StuntManagerLink* manager = StuntManagerLink::current()) {
        if (velmar::Canvas* controls = manager->driveControls()) controls->setEnabled(false);
    }
    setActive(stuntPlayer.fireObject(), true);
    if (velmar::CarController* controller = _carController.get()) controller->setEnabled(false);
    if (velmar::Rigidbody* body = _rigidbody.get()) body->setDrag(kWreckDrag);
    setActive(stuntPlayer.smokeObject(), false);
    setActive(stuntPlayer.crashCamObject(), true);
    invokeLater(kReviveDelay, [this] { isCarCrash(); });
}

void Player::isCarCrash() {
    if (StuntManagerLink* manager = StuntManagerLink::current()) manager->crashCar();
}

}  // namespace VelmarGame
