// The start-up splash: frame pacing, quality level, and the move to the menu.
#include "screens/splash.h"

#include "platform/app/app_services.h"
#include "screens/scene_switch.h"

namespace VelmarGame {

void Splash::reflect(velmar::TypeBuilder<Splash>& t) {
    t.control("PerformanceSetup", &Splash::PerformanceSetup);
    t.control("SwitchScene", &Splash::SwitchScene);
}

void Splash::awake() {
    // Runs first, so pacing and quality are set before the timed switch starts.
    PerformanceSetup();
    SwitchScene();
}

void Splash::PerformanceSetup() {
    velmar::AppServices& app = velmar::services();
    app.setVSyncCount(0);
    app.setTargetFrameRate(kTargetFrameRate);
    // The comparison is strict: 1100 MB takes the low branch and 1101 MB the high one, which
    // leaves the resolution alone.
    if (app.systemMemoryMB() > kLowMemoryMB) {
        app.setQualityLevel(1);
    } else {
        app.setQualityLevel(0);
        app.setResolution(kLowWidth, kLowHeight, true);
    }
}

void Splash::SwitchScene() {
    startSequence(SwitchNow("Menu"));
}

// A plain function, not a coroutine: it passes on the sequence, which SwitchScene starts. No
// overlay is given, so a refused load has nothing to hide.
velmar::Sequence Splash::SwitchNow(std::string sceneId) {
    return SceneSwitch::afterRealWait(kSplashSeconds, std::move(sceneId));
}

}  // namespace VelmarGame
