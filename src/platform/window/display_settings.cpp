// DisplaySettings: deciding which window calls a settings change needs.
#include "platform/window/display_settings.h"

namespace velmar {

namespace {
// Compares the settings last applied with those wanted and fills in only the window calls that
// differ, so equal settings give an empty result; a separate function works out the rate the loop
// itself must pace at.
constexpr int kFallbackRefreshRate = 60;
}

DisplaySettings DisplaySettings::of(const AppServices& services) {
    return DisplaySettings{services.targetFrameRate(), services.vSyncCount(), services.resolution(),
                           services.sleepTimeout()};
}

DisplayChanges displayChanges(const DisplaySettings& applied, const DisplaySettings& wanted) {
    DisplayChanges changes;
    if (wanted.vSyncCount != applied.vSyncCount) changes.swapInterval = wanted.vSyncCount;
    changes.framePeriod = wanted.targetFrameRate != applied.targetFrameRate;
    if (!(wanted.resolution == applied.resolution)) {
        changes.fullscreen = wanted.resolution.fullscreen;
        // A fullscreen request carries no size: going from 1280 x 720 to 1920 x 1080 while
        // fullscreen yields fullscreen = true alone.
        if (!wanted.resolution.fullscreen)
            changes.windowSize = WindowSize{wanted.resolution.width, wanted.resolution.height};
    }
    bool keepOn = wanted.sleepTimeout == AppServices::kSleepNever;
    if (keepOn != (applied.sleepTimeout == AppServices::kSleepNever)) changes.screenSaver = !keepOn;
    return changes;
}

double pacedFrameRate(int targetFrameRate, int displayRefreshRate, int swapIntervalInForce) {
    double display = displayRefreshRate > 0 ? displayRefreshRate : kFallbackRefreshRate;
    if (swapIntervalInForce > 0) {
        double synced = display / swapIntervalInForce;
        // At 60 Hz with an interval of 2 the swap gives 30 frames a second: a target of 20 is
        // paced here, while 30, 60 or -1 returns 0.
        return targetFrameRate > 0 && targetFrameRate < synced ? targetFrameRate : 0;
    }
    return targetFrameRate > 0 ? targetFrameRate : display;
}

}  // namespace velmar
