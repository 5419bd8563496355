// Player: the game's own behaviour on every drivable car, beside the vehicle controller
// that drives it, in all three modes. It plays the car's intro camera shots, applies
// nitro, knocks pieces off the car when it is wrecked, and decides what the car's
// collisions and trigger zones mean (player_contacts.cpp): hurdles lose a crash level,
// the finish wins it, stunt hits wear the stunt car down, hard free-mode impacts tear
// its hinged panels off.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"
#include "platform/physics/contact_receiver.h"

namespace velmar {
class CarController;
class Rigidbody;
struct Impact;
}  // namespace velmar

namespace VelmarGame {

class GameManager;
class StuntCarLink;

class Player : public velmar::Behaviour, public velmar::ContactReceiver {
public:
    static void reflect(velmar::TypeBuilder<Player>& t);  // scene fields

    velmar::Handle<velmar::GameObject> nosEffect;        // nitro flame, shown during nitro
    velmar::Handle<velmar::GameObject> backLightTrails;  // light trails, shown during nitro
    velmar::Handle<velmar::GameObject> vCams;  // intro shots 0 and 1, end shot 2 (may be none)
    std::vector<velmar::Handle<velmar::GameObject>> carParts;   // wheels 0-3, then body pieces
    std::vector<velmar::Handle<velmar::GameObject>> bodyParts;  // hinged panels (CarPart)
    int partCount = 0;  // next entry of carParts to drop one at a time
    velmar::Handle<velmar::Rigidbody> _rigidbody;
    velmar::Handle<velmar::CarController> _carController;
    velmar::Handle<GameManager> _gameManager;         // crash mode only
    velmar::Handle<velmar::GameObject> carAllAudios;  // "All Audio Sources": 8 sources
    bool isGround = false;  // false after touching anything off the "Hurdles" layer
    std::vector<velmar::Handle<velmar::GameObject>> bodyPartsList;  // panels still attached
    float lastCrashSound = 0;       // game time of the last crash sound
    float delayCrashSound = 0.5f;   // seconds between two crash sounds at least
    bool isPlayerCollided = false;  // wrecked (or hit a one-way piece): no hurdle hit, no finish
    int direction = -1;             // side of the next piece's push; flips before each push

    void ApplyNos();              // nitro on: burst of speed, wider view, blur, effects
    void ResetNos();              // nitro off
    void HandleDrag();            // linear drag 1.5
    void ChangeFOV(float value);  // the driving camera's field of view
    // Starts the drop of one piece `time` seconds of game time from now.
    void DropCarParts(velmar::Handle<velmar::GameObject> carPart, float time, bool isTyre);
    // Turns a piece into a free physics body flying off the car (once per piece).
    void AddComponetsToThis(velmar::GameObject& thisPart, bool isTyre);
    void Crash(StuntCarLink& stuntPlayer);  // the stunt wreck
    void isCarCrash();                      // 8 s after the stunt wreck: the revive prompt
    // The car has fallen off the world (OutOfWorld): the attempt ends as the mode ends
    // a wreck, once.
    void FellOffTheWorld();

    // Physics reports.
    void onCollisionEnter(const velmar::Collision& collision) override;
    void onTriggerEnter(velmar::Collider& other) override;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    GameManager* crashManager() const;  // the crash manager in crash mode, else null
    velmar::Sequence HandleVCams();
    velmar::Sequence DropSequence(velmar::Handle<velmar::GameObject> carPart, float delay,
                                  bool isTyre);

    // Contact logic (player_contacts.cpp).
    void OnColl(velmar::GameObject& collObj, const velmar::Impact& impact);
    void OnColl_FreeMode(velmar::GameObject& collObj, const velmar::Impact& impact);
    void HurdleRule(StuntCarLink* stunt);
    void CrasherRule(StuntCarLink& stunt);
    // The cooldown: true (and restarted) when a hit of `speed` m/s may sound.
    bool CrashSoundDue(float speed);
    float ImpactSpeed();  // the car's speed, also fed into the body's dents
    void SoundFade();
    void BreakUp();
    void EndShot();
    bool OnLayer(const velmar::GameObject& object, const char* layerName) const;

    // A run of hits, each within delayCrashSound of the one before (a wreck rolling
    // over): when the last one came, and the hardest one heard in it.
    float lastCrashContact = -1e9f;
    float crashRunSpeed = 0;
};

}  // namespace VelmarGame
