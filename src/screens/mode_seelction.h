// ModeSeelction: the mode-selection panel. The player picks crash, stunt or free mode
// (and for stunt mode a weather); crash and stunt reveal the select button that opens
// the level selection, free mode loads its scene at once. The choice goes into
// GlobalValues, where the next screens read it. The class keeps the name the scenes
// bind to.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace velmar {
class Text;
}

class ModeSeelction : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<ModeSeelction>& t);  // scene fields and controls

    velmar::Handle<velmar::GameObject> btnSelect;  // continues to the level selection
    velmar::Handle<velmar::Text> txtCoin;          // the panel's coin counter
    int Currency = 0;                              // the coin total read when the panel was created

    void CrashLevelActive(std::string name);  // crash mode, scene name `name`
    void StuntLevelActive(std::string name);  // stunt mode, scene name `name`
    void freeModeActive(std::string name);    // free mode: loads `name` at once
    void SceneLoad();                         // the level selection, or the free-mode scene
    void SceneLoad(std::string name);         // `name`, at once
    void WeatherSelect(int id);               // the stunt weather

protected:
    void awake() override;
    void start() override;
};
