#include "screens/screen_components.h"

#include "platform/core/component_registry.h"
#include "screens/audio.h"
#include "screens/gameover.h"
#include "screens/level_selection.h"
#include "screens/menu_manager.h"
#include "screens/mode_seelction.h"
#include "screens/pause_menu.h"
#include "screens/pkg_splash.h"
#include "screens/splash.h"

namespace VelmarGame {

// The splash and music classes share short names with other namespaces' classes, so
// scene files name them with their namespace.
void registerScreenComponents(velmar::ComponentRegistry& registry) {
    registry.add<MenuManager>("MenuManager");
    registry.add<::ModeSeelction>("ModeSeelction");
    registry.add<LevelSelection>("LevelSelection");
    registry.add<Gameover>("Gameover");
    registry.add<PauseMenu>("PauseMenu");
    registry.add<VelmarUI::Audio>("VelmarUI.Audio");
    registry.add<Splash>("VelmarGame.Splash");
    registry.add<VelmarPkg::Splash>("VelmarPkg.Splash");
}

}  // namespace VelmarGame
