// MenuManager: the main menu's manager. It shows the coin total (kept up to date while
// the reward shop pays coin packs), leaves for other screens behind the loading
// overlay and quits the game.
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

class MenuManager : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<MenuManager>& t);  // scene fields and controls

    static inline velmar::Handle<MenuManager> Instance;  // the menu created last

    velmar::Handle<velmar::Text> totalCoinsText;  // the menu's coin counter
    velmar::Handle<velmar::GameObject> loading;   // overlay shown by SwitchScene

    void UpdateCoins();                               // shows the stored coin total
    void SwitchScene(std::string str);                // overlay, then scene `str` in the background
    velmar::Sequence SwitchNow(std::string sceneId);  // 0.2 s real time, then the load
    void QuitNow();                                   // ends the application

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;
};

}  // namespace VelmarGame
