// GameManager: the manager of the crash scene "Gameplay". It brings up the level, the
// environment and the car the player chose (easing a level the player keeps failing),
// runs the nitro meter, switches between the cinematic and the driving camera, and
// plays out the end of an attempt: slow motion, a closing wait, then the result scene
// after a win or the change-car panel after a loss. While the level is in play (the
// intro and the drive) the player may pause it: Esc, the pad's Start, the on-screen
// pause button or the window losing focus hold the game behind the pause panel.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_field.h"
#include "platform/audio/impact_sound.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/field_codec.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"
#include "pause/game_pause.h"

namespace velmar {
class AudioSource;
class Button;
class Camera;
class Canvas;
class Image;
class MotionBlur;
class ParticleEffect;
class Transform;
}  // namespace velmar

namespace VelmarGame {

class Player;

class GameManager : public velmar::Behaviour {
public:
    // One crash level's settings, indexed by level number.
    struct Lvls {
        std::string lvlType;  // kind of hurdle; "chain" and "barrier" ease further
        static void reflect(velmar::RecordBuilder<Lvls>& r);
    };

    static void reflect(velmar::TypeBuilder<GameManager>& t);  // scene fields and controls

    static inline velmar::Handle<GameManager> Instance;  // the loaded crash scene's manager

    velmar::Handle<velmar::Camera> mainCam;                     // the driving camera
    velmar::Handle<velmar::Canvas> driveCanvas;                 // on-screen driving controls
    velmar::Handle<velmar::GameObject> cinematicCamera;         // intro, end and zone shots
    velmar::Handle<velmar::GameObject> lvls;                    // children: the crash levels
    velmar::Handle<velmar::GameObject> cars;                    // children: the drivable cars
    velmar::Handle<velmar::AudioSource> nosSoundAS;             // nitro bottle pick-up sound
    velmar::Handle<velmar::ParticleEffect> nosBottleHitEffect;  // played at a collected bottle
    velmar::Handle<velmar::Button> nosBtn;             // interactable while nitro is available
    velmar::Handle<velmar::Image> nosBtnOutline;       // the nitro meter (fill 1 = full)
    bool isGameFinish = false;                         // the attempt has ended
    velmar::Handle<velmar::GameObject> envs;           // children: the environments
    velmar::Handle<velmar::GameObject> loading;        // shown by SwitchScene
    velmar::Handle<velmar::AudioSource> crashSoundAS;  // plays the crash sounds
    std::vector<velmar::Handle<velmar::AudioClip>> crashAudioClips;  // crash sounds to pick from
    velmar::Handle<velmar::GameObject> brokenMirrorImg;              // overlay after a hurdle hit
    velmar::Handle<velmar::GameObject> changeCarPanel;               // shown after a lost attempt
    velmar::Handle<velmar::GameObject> currentLvl;                   // the active level
    velmar::Handle<Player> currentPlayer;                            // the active car
    velmar::Handle<velmar::MotionBlur> _motionBlur;      // on mainCam, switched by nitro
    std::vector<Lvls> gameLvls;                          // one record per level
    velmar::Handle<velmar::GameObject> hurdle;           // the level's "Hurdles" group
    velmar::Handle<velmar::GameObject> fireworks;        // shown when the level is won
    velmar::Handle<velmar::GameObject> lvlVCamTriggers;  // the level's camera zones
    bool isApplyingNos = false;                          // nitro on: the meter drains
    bool isPlayerHit = false;                            // the attempt ended on a hurdle
    Lvls gameLvl;                                        // the active level's record
    GamePause gamePause;  // scene fields "pausePanel" and "pauseBtn"

    // Operations for the scene's controls.
    void HandleNos(bool isNos);         // nitro button pressed (true) or let go (false)
    void HandleDrag();                  // the car's drag to 1.5
    void SwitchScene(std::string id);   // loading screen, then scene `id` in the background
    void HandleTimescale(float value);  // the game's time scale
    void ChangeCar();                   // the next car, wrapping to the first
    void Pause();   // the pause panel over the level, game time held (time scale 0)
    void Resume();  // the panel away, the time scale as it was
    bool isPaused() const { return gamePause.paused(); }  // the pause panel holds the game

    // Operations the car calls.
    void HandleNosEffect(velmar::Transform& collBottleTrans);  // a nitro bottle was collected
    void StartGame();                        // end of the intro: hand over the driving controls
    void OnPlayerHit(bool isHitWithHurdle);  // the attempt ends (lost on a hurdle, else won)
    void HandleCinematic(bool isCinematic);  // cinematic camera (true) or driving camera
    // A clip of crashAudioClips (ordered from the lightest hit to the heaviest) by the
    // impact's speed, as loud as the hit was hard, heard from where it happened.
    void PlayCrashSound(const velmar::Impact& impact);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void CamData();
    void SetEnv();
    void SetLvl();
    void EaseLvl();
    void SetCar();
    void SendLevelStart();
    void DrainNos();
    velmar::Sequence HurdleHitCams();
    void GameFinish();
    velmar::Sequence FinalScreen();
    velmar::Sequence SwitchNow(std::string id);
    void LoadInBackground(const std::string& scene);
};

}  // namespace VelmarGame
