// The crash scene loaded in the test process as the program loads it, for one level,
// and played, if asked, along one of that level's routes (the crash-level tests'
// scripts): every frame is collected for drawing as the game's would be, and the last
// one is kept for the test to read or draw itself. The content and the component types
// are loaded once per process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input_script.h"
#include "platform/render/render_frame.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"

namespace velmar::test {

class CrashScene {
public:
    static constexpr double kFrame = 1.0 / 60.0;  // a headless frame

    // `route` names the level's script ("win" or "crash"); empty: no input at all.
    CrashScene(int level, const std::string& route = "");
    ~CrashScene();
    CrashScene(const CrashScene&) = delete;
    CrashScene& operator=(const CrashScene&) = delete;

    bool loaded() const { return loaded_; }
    World& world() { return world_; }
    void frame();                            // one frame, its drawing collected
    double seconds() const { return frames_ * kFrame; }
    const RenderFrame& drawn();              // what the last frame would draw

private:
    World world_;
    std::unique_ptr<SceneManager> manager_;
    std::unique_ptr<InputScript> script_;
    bool loaded_ = false;
    long long frames_ = 0;
};

}  // namespace velmar::test
