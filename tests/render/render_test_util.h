// Helpers shared by the render tests: reading a small scene into a world through the
// game's scene loader, and running frames headless.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_components.h"
#include "platform/render/render_system.h"
#include "platform/scene/scene_json.h"
#include "platform/scene/scene_reader.h"

namespace velmar::rendertest {

inline void registerTypes() {
    static bool done = [] {
        registerRenderComponents(ComponentRegistry::global());
        return true;
    }();
    (void)done;
}

// Builds the scene text into the world; returns the loader's error, or "" when it loaded.
inline std::string loadScene(World& world, std::string_view text,
                             std::string_view file = "scenes/Test.json") {
    registerTypes();
    try {
        PrefabLoader none = PrefabLoader::none();
        ParsedScene scene = parseScene(text, file, none);
        buildScene(world, scene);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

// The error a scene text is refused with, or "" when it loads into a fresh world.
inline std::string sceneError(std::string_view text) {
    World world;
    return loadScene(world, text);
}

inline const RenderFrame& runFrame(World& world) {
    world.runFrame(1.0 / 60);
    return RenderSystem::of(world).nullRenderer().lastFrame();
}

}  // namespace velmar::rendertest
