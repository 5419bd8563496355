// The plain splash: a timed move to the menu.
#include "screens/pkg_splash.h"

#include "screens/scene_switch.h"

namespace VelmarPkg {

void Splash::reflect(velmar::TypeBuilder<Splash>& t) {
    t.control("MoveToMenu", &Splash::MoveToMenu);
}

void Splash::awake() {
    invokeLater(kSplashSeconds, [this] { MoveToMenu(); });
}

void Splash::MoveToMenu() {
    VelmarGame::SceneSwitch::loadInBackground("Menu");
}

}  // namespace VelmarPkg
