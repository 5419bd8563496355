// SceneSwitch: how the screens leave their scene. Most screen managers show their
// loading overlay, wait a moment of real time (so the overlay is seen, and so a paused
// or slowed-down game still leaves) and then load the next scene in the background;
// a few load at once. Every manager goes through here so the timing and the handling
// of a missing scene manager are the same on every screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/sequence.h"

namespace VelmarGame {

class SceneSwitch {
public:
    SceneSwitch() = delete;

    static constexpr double kOverlayDelay = 0.2;  // real seconds of overlay before a load

    // A sequence that waits `realSeconds` of real time, then starts a background load
    // of `sceneId`. Not started: the caller starts it on its own behaviour. When the
    // load is refused (a name the build does not have) the overlay, if given, is hidden
    // again: the screen plays on, and a full-screen overlay left up would swallow every
    // press and leave the player stuck.
    static velmar::Sequence afterRealWait(double realSeconds, std::string sceneId,
                                          velmar::Handle<velmar::GameObject> overlay = {});

    static void showOverlay(const velmar::Handle<velmar::GameObject>& loading);  // if set
    // A scene name the build does not have is reported by the scene manager itself and
    // the current scene plays on; these only report a missing scene manager.
    static bool loadInBackground(std::string_view sceneId);  // false: refused
    static void loadNow(std::string_view sceneId);  // replaced before the next frame
};

}  // namespace VelmarGame
