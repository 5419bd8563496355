// freeModeManager: the manager of the free-driving scene "FreeMode".
//
// A free level is an object whose children are keys scattered over the one open map;
// the player drives around and picks them up. Play starts with the free-mode car on the
// spawn point, only the current level shown and one empty key slot on screen per key of
// that level. Level n (counted from 0) is complete after n + 1 keys, however many key
// objects it holds: the completion screen opens. A wreck (the car's contact logic
// decides when: a hard impact with no panel left to tear off) shows the broken glass
// and, 3 s of real time later, the revive screen. The level ends once, either way;
// keys and wrecks after that change nothing until the scene loads again.
//
// Progress (level and car indices) lives only in GlobalValues: it survives every reload
// of the scene and is gone when the game ends. The car index rises by one per rewarded
// ad with the reward type "ucar"; past the last car each load draws a random one.
#pragma once

#include <string>
#include <vector>

#include "crash/mode_links.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_field.h"
#include "platform/audio/impact_sound.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace velmar {
class AudioSource;
class Canvas;
class Image;
}  // namespace velmar

namespace VelmarGame {

class freeModeManager : public velmar::Behaviour, public FreeModeLink {
public:
    static constexpr const char* kRewardType = "ucar";  // GlobalValues.rewardType of the next car
    static constexpr const char* kSceneName = "FreeMode";
    static constexpr const char* kMenuScene = "Menu";
    static constexpr double kReviveDelay = 3.0;  // real seconds from the wreck to the revive screen

    static void reflect(velmar::TypeBuilder<freeModeManager>& t);  // scene fields and controls

    velmar::Handle<velmar::GameObject> spawnPoint;  // where the car starts
    velmar::Handle<velmar::GameObject> cars;        // children: the free-mode cars, inactive
    velmar::Handle<velmar::GameObject> currentCar;  // no operation uses it
    velmar::Handle<velmar::Canvas> DriveCanvas;     // the on-screen driving controls
    velmar::Handle<velmar::Canvas> revieCanva;      // the revive screen
    velmar::Handle<velmar::Image> ReviveBar;        // a bar on the revive screen
    velmar::Handle<velmar::GameObject> lvlsTrans;   // children: the levels; theirs: the keys
    velmar::Handle<velmar::Canvas> completeCanvas;  // the completion screen; child 0 its panel
    velmar::Handle<velmar::GameObject> btnPlay;     // no operation uses it
    velmar::Handle<velmar::GameObject> uiKeysBase;  // children: the empty key slots
    velmar::Handle<velmar::GameObject> uiKeys;      // children: the collected-key marks
    velmar::Handle<velmar::GameObject> btnLeft;     // no operation uses it
    velmar::Handle<velmar::GameObject> btnRight;    // no operation uses it
    velmar::Handle<velmar::AudioSource> crashSoundAS;                // plays the crash sounds
    std::vector<velmar::Handle<velmar::AudioClip>> crashAudioClips;  // lightest hit to heaviest
    static inline velmar::Handle<freeModeManager> instence;          // the live manager
    std::vector<velmar::Handle<velmar::GameObject>> keysList;  // the current level's keys
    int keyCount = 0;                                          // keys collected in this scene
    velmar::Handle<velmar::GameObject> activePlayerCar;        // the car in play
    velmar::Handle<velmar::GameObject> revivePanel;            // the revive screen's panel
    velmar::Handle<velmar::GameObject> brokenGlass;            // the overlay of a wreck

    // Operations for the scene's buttons and the other parts of the game.
    const std::vector<velmar::Handle<velmar::GameObject>>& GetKeysList() const { return keysList; }
    void ShowUIKey() override;  // a key was picked up: a mark, and the level at its quota
    void Next();                // the next level (random after the last); loads nothing
    void SwitchCarNow();        // the car of GlobalValues.activeCar onto the spawn point
    void SwitchScene(std::string name);  // background load; "Menu" resets the progress
    void switchCar(int index);           // no effect
    void crash() override;               // the car is wrecked: glass, then the revive screen
    void WatchReward();                  // a rewarded ad for the next car
    void GiveReward();                   // a rewarded ad paid out (any screen's)
    void ResetNow();                     // level and car back to the first; loads nothing
    void SaveMe();                       // the same level with the same car, at once
    void loadScene(std::string name);    // loads `name` at once
    // A clip of crashAudioClips by the impact's speed, as loud as the hit was hard,
    // heard from where it happened (the same sound rule as every mode's crashes).
    void PlayCrashSound(const velmar::Impact& impact) override;

    velmar::Canvas* driveControls() const override;
    velmar::GameObject* playerCarObject() const override { return activePlayerCar.get(); }

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void ShowLevel();
    void ListKeys(velmar::GameObject& level);
    void LevelComplete();
    velmar::Sequence EndSequence();
};

}  // namespace VelmarGame
