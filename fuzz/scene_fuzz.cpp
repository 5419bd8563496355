// Fuzz target: arbitrary bytes as a scene file and as a prefab file. Whatever parses is
// built into a fresh World (with the platform's Button, the sample's SampleCounter and
// a probe type with a field of every codec kind) and torn down again. It must not
// crash, leak or hang; after each input no scene object may be left alive.
//
// The prefab source holds the sample crate, a few small prefabs and the input itself
// as "Fuzz", so an input can instance itself (cycles) or other prefabs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/core/action_list.h"
#include "platform/core/component_registry.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/scene/sample_counter.h"
#include "platform/scene/scene_components.h"
#include "platform/scene/scene_reader.h"
#include "platform/ui/ui_components.h"

namespace {

using namespace velmar;

struct Settings {  // a record field
    std::string mode;
    int laps = 0;
    static void reflect(RecordBuilder<Settings>& r) {
        r.field("mode", &Settings::mode);
        r.field("laps", &Settings::laps);
    }
};

class FuzzProbe : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    double weight = 0;
    std::string label;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Color tint;
    Handle<GameObject> target;
    Handle<SampleCounter> counter;
    std::vector<Handle<GameObject>> targets;
    std::vector<std::vector<int>> grid;
    Settings settings;
    ActionList onHit;
    void hit() {}
    void add(int n) { count += n; }
    static void reflect(TypeBuilder<FuzzProbe>& t) {
        t.field("flag", &FuzzProbe::flag);
        t.field("count", &FuzzProbe::count);
        t.field("speed", &FuzzProbe::speed);
        t.field("weight", &FuzzProbe::weight);
        t.field("label", &FuzzProbe::label);
        t.field("size", &FuzzProbe::size);
        t.field("offset", &FuzzProbe::offset);
        t.field("tint", &FuzzProbe::tint);
        t.field("target", &FuzzProbe::target);
        t.field("counter", &FuzzProbe::counter);
        t.field("targets", &FuzzProbe::targets);
        t.field("grid", &FuzzProbe::grid);
        t.field("settings", &FuzzProbe::settings);
        t.field("onHit", &FuzzProbe::onHit);
        t.control("Hit", &FuzzProbe::hit);
        t.control("Add", &FuzzProbe::add);
    }
};

const char* kCrate = R"({"root": {"name": "SampleCrate", "tag": "Crate",
    "components": [{"type": "SampleCounter", "fields": {"count": 1, "target": {"ref": "Lid"}}}],
    "children": [{"name": "Body", "scale": [1, 0.8, 1]},
                 {"name": "Lid", "position": [0, 1, 0],
                  "components": [{"type": "SampleCounter", "fields": {"target": {"ref": "."}}}]}]}})";
const char* kProbe =
    R"({"root": {"name": "P", "components": [{"type": "Probe", "fields": {"target": {"ref": "."}}}],
    "children": [{"prefab": "SampleCrate", "name": "C"}]}})";

void setUp() {
    static bool done = [] {
        ComponentRegistry& r = ComponentRegistry::global();
        registerSceneComponents(r);
        registerUiComponents(r);
        r.add<FuzzProbe>("Probe");
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUp();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t liveBefore = liveObjectCount();
    std::map<std::string, std::string> prefabs = {
        {"SampleCrate", kCrate}, {"Probe", kProbe}, {"cars/Sedan", kProbe}, {"Fuzz", text}};
    LayerTable layers;
    layers.parse(R"({"layers": {"3": "Vehicles", "5": "UI"}})", "layers.json");
    {
        World world;
        try {
            PrefabLoader loader = PrefabLoader::fromTexts(prefabs, layers);
            ParsedScene scene = parseScene(text, "scenes/Fuzz.json", loader);
            buildScene(world, scene);
            world.runFrame(1.0 / 60);
            world.unloadScene();
        } catch (const SceneError&) {
        }
        try {
            PrefabLoader loader = PrefabLoader::fromTexts(prefabs, layers);
            auto prefab = parsePrefab(text, "prefabs/Fuzz.json", loader);
            GameObject* holder = world.createObject("Holder");
            buildPrefab(world, *prefab, holder);
            buildPrefab(world, *prefab);
            world.runFrame(1.0 / 60);
        } catch (const SceneError&) {
        }
    }
    if (liveObjectCount() != liveBefore) std::abort();  // a scene object outlived its world
    return 0;
}
