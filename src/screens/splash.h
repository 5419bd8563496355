// Splash (VelmarGame): the first scene's start-up behaviour. It fixes the frame pacing
// and picks the quality level for the device's memory, then moves on to the menu after
// three seconds of real time.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/sequence.h"

namespace VelmarGame {

class Splash : public velmar::Behaviour {
public:
    static constexpr int kTargetFrameRate = 60;
    static constexpr int kLowMemoryMB = 1100;  // at or below: low quality, small screen
    static constexpr int kLowWidth = 800;
    static constexpr int kLowHeight = 480;
    static constexpr double kSplashSeconds = 3.0;  // real time before the menu loads

    static void reflect(velmar::TypeBuilder<Splash>& t);  // controls only; no fields

    void PerformanceSetup();  // vsync off, 60 fps, quality (and resolution) by memory
    void SwitchScene();       // starts SwitchNow("Menu")
    velmar::Sequence SwitchNow(std::string sceneId);  // 3 s real time, then background load

protected:
    void awake() override;
};

}  // namespace VelmarGame
