// Helpers shared by the level-prop tests.
#include "crash_props/props_test_util.h"

#include "crash/level_props_components.h"
#include "platform/app/random.h"
#include "platform/physics/physics_components.h"
#include "platform/scene/scene_components.h"
#include "platform/scene/scene_reader.h"
#include "platform/ui/ui_components.h"
#include "state/global_values_fields.h"

namespace VelmarGame::propstest {

// One list serves every Notebook and outlives each test's world, so SetUp has to clear it.
std::vector<std::string>& Notebook::notes() {
    static std::vector<std::string> all;
    return all;
}

void Notebook::reflect(velmar::TypeBuilder<Notebook>& t) {
    t.control("Note", &Notebook::note);
}

void registerTypes() {
    // A static initialiser runs once per process, so later tests do not add the same types to the
    // global registry again.
    static const bool done = [] {
        velmar::ComponentRegistry& r = velmar::ComponentRegistry::global();
        registerLevelProps(r);
        velmar::registerPhysicsComponents(r);
        velmar::registerUiComponents(r);
        velmar::registerSceneComponents(r);
        r.add<Notebook>("Notebook");
        return true;
    }();
    (void)done;
}

// Types are registered before a test can load scene text that names them. A failed layer load is
// fatal, and the test body is then skipped.
void PropsTest::SetUp() {
    registerTypes();
    resetGlobalValues();
    // A test can start its own generator from kSeed and replay the same draws to work out expected
    // values.
    velmar::random().seed(kSeed);
    Notebook::notes().clear();
    auto error = world.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json");
    ASSERT_FALSE(error) << *error;
}

void PropsTest::TearDown() {
    resetGlobalValues();
}

std::vector<velmar::GameObject*> PropsTest::load(std::string_view sceneText) {
    velmar::PrefabLoader prefabs = velmar::PrefabLoader::none(world.layers());
    velmar::ParsedScene scene = velmar::parseScene(sceneText, "scenes/Props.json", prefabs);
    return velmar::buildScene(world, scene);
}

void PropsTest::runFrames(int frames) {
    for (int i = 0; i < frames; ++i) world.runFrame(1.0 / 60);
}

void PropsTest::runRealSeconds(double seconds) {
    // Summed steps of 1/60 can end a hair short of the target; the 1e-9 slack in the loop keeps
    // that from costing an extra frame.
    const double until = world.time().realTime() + seconds;
    while (world.time().realTime() < until - 1e-9) world.runFrame(1.0 / 60);
}

}  // namespace VelmarGame::propstest
