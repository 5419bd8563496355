// Fuzz target: arbitrary bytes as a scene file built with every platform component
// (bodies, colliders, hinges, the car controller, cameras, sounds, widgets) and every
// behaviour of the game's crash mode (the level manager, the car, the props) and of its
// screens (menu, level selection, result screen, splash, music) and of the garage
// (the garage, the rating bars, the car selection, the orbiting camera) and the
// ad and analytics behaviours (with no ad network or analytics service), played
// for a few frames of real physics, then unloaded. Whatever a scene file says (huge or
// tiny sizes, odd masses, joints to nowhere, a car without wheels) must not crash, hang
// or leave a scene object alive.
//
// Prefabs, materials, sounds and the layer table are the shipped ones.
// Seeds: fuzz/seeds/scene_play/ (the proving ground, small physics scenes and the screens).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "ads/ads_components.h"
#include "crash/crash_components.h"
#include "garage/garage_components.h"
#include "platform/app/text_file.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/material_library.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_reader.h"
#include "screens/screen_components.h"
#include "state/global_values_fields.h"

namespace {

using namespace velmar;
namespace fs = std::filesystem;

struct Content {
    std::map<std::string, std::string> prefabs;
    LayerTable layers;
};

const Content& content() {
    static const Content c = [] {
        Content made;
        fs::path dir = VELMAR_CONTENT_DIR;
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerCrashComponents(ComponentRegistry::global());
        VelmarGame::registerScreenComponents(ComponentRegistry::global());
        VelmarGame::registerGarageComponents(ComponentRegistry::global());
        VelmarPkg::registerAdsComponents(ComponentRegistry::global());
        if (materials().loadFile(dir / "materials.json") ||
            audioClips().load(dir / "sounds.json") || made.layers.load(dir / "layers.json")) {
            std::abort();  // the shipped content must load
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir / "prefabs")) {
            if (entry.path().extension() != ".json") continue;
            fs::path rel = fs::relative(entry.path(), dir / "prefabs");
            made.prefabs[rel.replace_extension().generic_string()] =
                readTextFile(entry.path()).value_or("");
        }
        return made;
    }();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Content& c = content();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t liveBefore = liveObjectCount();
    {
        World world;
        world.layers() = c.layers;
        try {
            PrefabLoader loader = PrefabLoader::fromTexts(c.prefabs, c.layers);
            ParsedScene scene = parseScene(text, "scenes/Fuzz.json", loader);
            buildScene(world, scene);
            for (int frame = 0; frame < 20; ++frame) world.runFrame(1.0 / 60);
            world.unloadScene();
        } catch (const SceneError&) {
        }
    }
    VelmarGame::resetGlobalValues();  // a scene's manager may have changed the game state
    VelmarPkg::resetAdsLaunch();      // and the ad manager its own
    if (liveObjectCount() != liveBefore) std::abort();  // a scene object outlived its world
    return 0;
}
