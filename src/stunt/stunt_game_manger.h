// StuntGameManger: the manager of the stunt scene "StuntGamePlay". At set-up it applies
// the weather chosen in the menu, builds the chosen stunt level from its template and
// puts the stunt car on the level's start point. During play it keeps the weather's fog,
// plays the car's crash sounds and runs the revive prompt: a bar that empties over 5 s of
// game time, after which the level is lost. A revival puts a fresh copy of the car at the
// last checkpoint (or the start), or, for a wrecked car, moves on to the next stunt car
// and loads the scene the revive button names. The player may pause the level (Esc, the
// pad's Start, the pause button, the window losing focus) behind the pause panel.
#pragma once

#include <string>
#include <vector>

#include "crash/mode_links.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_field.h"
#include "platform/audio/impact_sound.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/field_codec.h"
#include "platform/core/handle.h"
#include "pause/game_pause.h"

namespace velmar {
class AudioSource;
class Camera;
class Canvas;
class Image;
}  // namespace velmar

namespace VelmarGame {

class StuntGameManger : public velmar::Behaviour, public StuntManagerLink {
public:
    // One weather of the menu's choice (day, dusk, night), edited in the scene.
    struct Weather {
        velmar::Handle<velmar::GameObject> skybox;     // the sky and light; activated
        bool isfog = false;                            // the world's fog flag
        velmar::Handle<velmar::GameObject> particale;  // rain and the like; may be none
        static void reflect(velmar::RecordBuilder<Weather>& r);
    };

    static void reflect(velmar::TypeBuilder<StuntGameManger>& t);  // scene fields and controls

    std::vector<velmar::Handle<velmar::GameObject>> LevelTemplates;  // entry i: stunt level i
    velmar::Handle<velmar::GameObject> cars;                 // children: the stunt cars, inactive
    static inline velmar::Handle<StuntGameManger> instence;  // the loaded stunt scene's manager
    velmar::Handle<velmar::GameObject> currentLevel;         // built from the template
    velmar::Handle<velmar::GameObject> currentCar;           // the car in play
    velmar::Handle<velmar::Canvas> driveCanvas;              // on-screen driving controls
    velmar::Handle<velmar::GameObject> drivePanel;           // panel of the driving controls
    velmar::Handle<velmar::Canvas> RevivePanel;              // the revive prompt
    velmar::Handle<velmar::Image> ReviveBar;                 // time left to revive, 1..0
    static inline int count = 0;    // the car's wreck needs it at 1 or less; nothing changes it
    std::vector<Weather> waethers;  // by GlobalValues::weather
    velmar::Handle<velmar::Camera> driveCamera;                      // the driving camera
    velmar::Handle<velmar::AudioSource> crashSoundAS;                // plays the crash sounds
    std::vector<velmar::Handle<velmar::AudioClip>> crashAudioClips;  // lightest hit first
    GamePause gamePause;  // scene fields "PausePanel" and "pauseBtn"

    // Operations for the scene's controls and for the car.
    void WeatherSet();                 // the chosen weather's sky, fog and particles
    void LevelSet();                   // the level from its template, the car on its start
    void crashCar() override;          // the revive prompt and its countdown
    void ReviveMe(std::string name);   // revive the car, or the next car and scene `name`
    void handleActiveCar(int value);   // the stunt car index moves by `value`, and is stored
    void LoadScene(std::string name);  // scene `name` at once
    void PlayCrashSound(const velmar::Impact& impact) override;  // a crash clip for the hit
    void Pause();   // time scale 0 behind the pause panel
    void Resume();  // the panel away, the time scale as it was
    bool isPaused() const { return gamePause.paused(); }  // the pause panel holds the game

    // The car's view of the manager.
    int stuntCount() const override { return count; }
    velmar::Canvas* driveControls() const override;

protected:
    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void BuildLevel();  // currentLevel from the chosen template
    void ChooseCar();   // selectedCar from "activecar", within the cars there are
    const Weather* chosenWeather() const;     // the weather set-up applied, or none
    velmar::GameObject* carTemplate() const;  // child selectedCar of cars, or none
    bool startPose(velmar::Vec3& position, velmar::Quat& rotation) const;
    void ReviveAt(velmar::Vec3 position, velmar::Quat rotation);

    int weatherIndex_ = -1;  // the record applied, after range checks
};

}  // namespace VelmarGame
