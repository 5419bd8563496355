// LevelSelection: the level-selection screen of crash and stunt mode. At creation it
// ends the easing of a level the player kept failing, names and locks the level
// buttons, opens those the mode has unlocked (all of them with the all-levels reward)
// and chooses the highest open level, highlighted; a level button stores its index as
// the selected level and the play button loads the mode's gameplay scene behind the
// loading overlay, but never for a level that is locked.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace velmar {
class Text;
}

namespace VelmarGame {

class LevelSelection : public velmar::Behaviour {
public:
    static constexpr const char* kLockName = "Lock";           // a level button's lock overlay
    static constexpr const char* kHighlightName = "Selected";  // shown on the chosen button

    static void reflect(velmar::TypeBuilder<LevelSelection>& t);  // scene fields and controls

    static inline velmar::Handle<LevelSelection> Instance;  // the screen created last

    velmar::Handle<velmar::Text> totalCoinText;               // shows the coin total
    velmar::Handle<velmar::GameObject> loading;               // overlay shown by SwitchScene
    velmar::Handle<velmar::GameObject> lvls;                  // children: the level buttons
    velmar::Handle<velmar::GameObject> unlockVehiclesBtnObj;  // offers the all-levels reward
    // Opens the car selection: crash mode only, since a stunt course drives the stunt car
    // it last used whatever is chosen there (may be none).
    velmar::Handle<velmar::GameObject> changeCarBtnObj;
    velmar::Handle<velmar::Text> choiceText;          // names the chosen level (may be none)
    std::string choiceCaption = "Level {} selected";  // {}: the level's number from 1

    void LvlsUnlock();                  // opens every level of the current mode and stores that
    void UpdateCoins();                 // shows the stored coin total
    void SelectLevel();                 // the pressed level button's index becomes selectedLevel
    void SwitchScene();                 // the mode's gameplay scene, behind the overlay
    void SwitchScene(std::string str);  // overlay, then scene `str`
    velmar::Sequence SwitchNow(std::string sceneId);  // 0.2 s real time, then the load

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void SetUp();
    void LockAll();
    void OpenUpTo(int last);       // buttons 0..last; stops at the last button there is
    bool IsOpen(int level) const;  // a button for it whose lock is off
    int HighestOpenLevel() const;  // -1: none is open
    void ChooseHighestOpen();
    void Highlight(int level);
};

}  // namespace VelmarGame
