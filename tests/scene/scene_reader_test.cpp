// Reading and building scene files: objects, transforms, fields, references, prefab
// instances with overrides, control bindings and the lifecycle of a build.
#include "platform/scene/scene_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "scene/scene_test_util.h"

namespace velmar::scenetest {
namespace {

// Scene text passes through two stages: parseScene turns JSON into a ParsedScene, fetching prefabs
// from a PrefabLoader, and buildScene makes the objects in a World. Bad values are reported while
// parsing; a path that finds nothing is reported while building, as a SceneError that leaves the
// world as it was. Tests supply prefabs as texts keyed by name and then walk the returned roots by
// child index, so the order of objects in the JSON matters. Many checks turn on where a path was
// written: a prefab's paths start at its own root, a scene's at the scene's roots.
class SceneReader : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        events().clear();
    }

    // Runs both stages and returns the roots in the order of the "objects" array. A SceneError is
    // not caught here, so a text that should load but doesn't fails the test. The parsed scene is
    // dropped on return, so the built objects must not need it.
    std::vector<GameObject*> load(std::string_view text,
                                  std::map<std::string, std::string> prefabs = {},
                                  LayerTable layers = LayerTable()) {
        PrefabLoader loader = PrefabLoader::fromTexts(std::move(prefabs), layers);
        ParsedScene scene = parseScene(text, "scenes/Test.json", loader);
        return buildScene(world, scene);
    }

    // Compares with a tolerance because positions go through rotation and scaling in floating
    // point and seldom come out exact.
    static void expectNear(Vec3 a, Vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    World world;
};

TEST_F(SceneReader, NestedObjectsAndTransforms) {
    LayerTable layers;
    // Parsing a layer table returns an error or nothing, so false means success. It makes
    // "Vehicles" a name for layer 3, which lets the scene below use a name for Car and a plain
    // number for Wheel.
    ASSERT_FALSE(layers.parse(R"({"layers": {"3": "Vehicles"}})", "layers.json"));
    auto roots = load(R"({"objects": [
        {"name": "Car", "tag": "Player", "layer": "Vehicles", "position": [10, 0, 0],
         "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "children": [
            {"name": "Wheel", "position": [1, 0, 0], "layer": 5},
            {"name": "Ghost", "active": false, "children": [{"name": "Deep"}]}]},
        {"name": "Ground"}]})",
                      {}, layers);
    ASSERT_EQ(roots.size(), 2u);
    GameObject* car = roots[0];
    EXPECT_EQ(car->name(), "Car");
    EXPECT_EQ(car->tag(), "Player");
    EXPECT_EQ(car->layer(), 3);
    EXPECT_EQ(car->parent(), nullptr);
    ASSERT_EQ(car->childCount(), 2u);
    GameObject* wheel = car->child(0);
    EXPECT_EQ(wheel->name(), "Wheel");
    EXPECT_EQ(wheel->layer(), 5);
    EXPECT_EQ(wheel->tag(), "Untagged");
    EXPECT_TRUE(wheel->activeSelf());
    // Local [1,0,0] scaled by 2 and turned 90 degrees about Y (+X goes to -Z).
    expectNear(wheel->transform().position(), Vec3(10, 0, -2));
    expectNear(car->transform().localEulerAngles(), Vec3(0, 90, 0));
    expectNear(car->transform().localScale(), Vec3(2, 2, 2));
    GameObject* ghost = car->child(1);
    EXPECT_FALSE(ghost->activeSelf());
    // Deep is not marked inactive itself; it is inactive because its parent Ghost is.
    EXPECT_FALSE(ghost->child(0)->activeInHierarchy());
    // Path lookup also reaches inactive objects.
    EXPECT_EQ(world.find("Car/Ghost/Deep"), ghost->child(0));
    GameObject* ground = roots[1];
    // Ground gives nothing but its name, so these are the defaults: layer 0, the origin and a
    // scale of 1.
    EXPECT_EQ(ground->layer(), 0);
    expectNear(ground->transform().position(), Vec3(0, 0, 0));
    expectNear(ground->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(world.roots(), roots);
}

TEST_F(SceneReader, FieldsOfEveryKind) {
    auto roots = load(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {
            "speed": 2.5, "count": -4, "label": "héllo", "tint": "#ff000080", "offset": [1, 2, 3],
            "target": null, "targets": [{"ref": "B"}, null, {"ref": "B/C"}]}}]},
        {"name": "B", "children": [{"name": "C", "components": [{"type": "Plain", "fields": {"value": 7}}]}]}]})");
    auto* p = roots[0]->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, -4);
    EXPECT_EQ(p->label, "héllo");
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    EXPECT_FLOAT_EQ(p->tint.g, 0.0f);
    // The last two hex digits are the alpha: 80 is 128, and 128/255 is about 0.502. The tolerance
    // is tight enough to tell this from a plain 0.5.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6f);
    expectNear(p->offset, Vec3(1, 2, 3));
    EXPECT_FALSE(p->target);
    // A null in the list keeps its slot as an empty handle, so B/C stays at index 2.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), roots[1]);
    EXPECT_FALSE(p->targets[1]);
    EXPECT_EQ(p->targets[2].get(), roots[1]->child(0));
    EXPECT_EQ(roots[1]->child(0)->getComponent<Plain>()->value, 7);
}

TEST_F(SceneReader, ReferencesSearchSameNamedObjectsLikeWorldFind) {
    // Two roots named A: "A/B" finds B under the second one.
    auto roots = load(R"({"objects": [
        {"name": "A"},
        {"name": "A", "children": [{"name": "B"}]},
        {"name": "P", "components": [{"type": "Probe", "fields": {"target": {"ref": "A/B"}, "other": {"ref": "P"}}}]}]})");
    auto* p = roots[2]->getComponent<Probe>();
    // The first A has no child B, so a search that settled on the first matching root would fail
    // here. It has to go back and try the next A.
    EXPECT_EQ(p->target.get(), roots[1]->child(0));
    // The same kind of path can fill a component field: "P" names the object, and the field
    // receives the Probe on it.
    EXPECT_EQ(p->other.get(), p);
}

TEST_F(SceneReader, ReferencesOnlySeeTheScenesOwnObjects) {
    // Made before the scene is built, so the name does exist in the world and only the scope of
    // the search can make the reference fail.
    GameObject* outside = world.createObject("Elsewhere");
    PrefabLoader none = PrefabLoader::none();
    EXPECT_EQ(sceneError(R"({"objects": [{"name": "A", "components": [
                            {"type": "Probe", "fields": {"target": {"ref": "Elsewhere"}}}]}]})",
                         none),
              "scenes/Test.json: at /objects/0/components/0/fields/target: the reference "
              "\"Elsewhere\" does not "
              "resolve: no object at that path among the scene's objects");
    // The root A that was built before the failure is gone again, and the object from before is
    // untouched.
    EXPECT_EQ(world.roots(), std::vector<GameObject*>{outside});
}

// Several tests count on this shape: four objects (Box, Lid, Body, Handle) on three levels, with a
// Probe on all but Handle. Body has two Plain components so that an override must say which one it
// means, and Lid's "." points back at the prefab's root.
const std::map<std::string, std::string> kBox = {
    {"Box", R"({"root": {"name": "Box", "tag": "Crate",
        "components": [{"type": "Probe", "fields": {"count": 1, "target": {"ref": "Lid"}, "label": "box",
                                                    "targets": [{"ref": "Lid"}, {"ref": "Body"}]}}],
        "children": [
            {"name": "Lid", "position": [0, 1, 0],
             "components": [{"type": "Probe", "fields": {"target": {"ref": "."}}}]},
            {"name": "Body",
             "components": [{"type": "Probe", "fields": {"speed": 1}}, {"type": "Plain", "fields": {"value": 5}},
                            {"type": "Plain", "fields": {"value": 6}}],
             "children": [{"name": "Handle"}]}]}})"},
};

TEST_F(SceneReader, PrefabInstanceWithOverrides) {
    // Override paths start at the instance and use the prefab's names, so "Lid" is addressed by
    // its old name even though that entry renames it; the empty path is the instance's root.
    // References written in the scene start at the scene's roots and use the final names, hence
    // "Crate1/Top".
    auto roots = load(R"({"objects": [
        {"prefab": "Box", "name": "Crate1", "position": [5, 0, 0], "tag": "Loot",
         "overrides": [
            {"path": "Lid", "name": "Top", "active": false, "position": [0, 2, 0]},
            {"path": "Body", "scale": [3, 3, 3], "components": [
                {"type": "Plain", "index": 1, "fields": {"value": 60}},
                {"type": "Probe", "enabled": false, "fields": {"label": "body"}}]},
            {"path": "Body/Handle", "tag": "Grip"},
            {"path": "", "components": [{"type": "Probe", "fields": {"count": 9, "targets": [{"ref": "Crate1/Body/Handle"}]}}]}],
         "children": [{"name": "Extra", "components": [{"type": "Probe", "fields": {"target": {"ref": "Crate1/Top"}}}]}],
         "addComponents": [{"type": "Plain", "fields": {"value": 3}}]},
        {"prefab": "Box"}]})",
                      kBox);
    ASSERT_EQ(roots.size(), 2u);
    GameObject* crate = roots[0];
    EXPECT_EQ(crate->name(), "Crate1");
    EXPECT_EQ(crate->tag(), "Loot");
    expectNear(crate->transform().position(), Vec3(5, 0, 0));
    // The prefab's children keep their places and the scene's own child is added behind them.
    ASSERT_EQ(crate->childCount(), 3u);  // Top, Body, Extra

    GameObject* top = crate->child(0);
    EXPECT_EQ(top->name(), "Top");
    EXPECT_FALSE(top->activeSelf());
    expectNear(top->transform().localPosition(), Vec3(0, 2, 0));

    GameObject* body = crate->child(1);
    expectNear(body->transform().localScale(), Vec3(3, 3, 3));
    auto plains = body->getComponents<Plain>();
    // "index" counts components of the named type only. Body holds Probe, Plain, Plain, so index 1
    // is the second Plain with value 6; counted over all components it would have hit the first
    // one with value 5.
    ASSERT_EQ(plains.size(), 2u);
    EXPECT_EQ(plains[0]->value, 5);   // kept
    EXPECT_EQ(plains[1]->value, 60);  // overridden (index 1)
    auto* bodyProbe = body->getComponent<Probe>();
    // Without an "index" the override goes to Body's only Probe, and "enabled" can be changed
    // together with fields.
    EXPECT_FALSE(bodyProbe->enabled());
    EXPECT_EQ(bodyProbe->label, "body");
    EXPECT_FLOAT_EQ(bodyProbe->speed, 1.0f);  // the prefab's value stays where not overridden
    EXPECT_EQ(body->child(0)->tag(), "Grip");

    // The root's probe: count overridden, label kept, the list field replaced whole.
    auto* rootProbe = crate->getComponent<Probe>();
    EXPECT_EQ(rootProbe->count, 9);
    EXPECT_EQ(rootProbe->label, "box");
    EXPECT_EQ(rootProbe->target.get(), top);  // the prefab's "Lid", since renamed "Top"
    ASSERT_EQ(rootProbe->targets.size(), 1u);
    EXPECT_EQ(rootProbe->targets[0].get(), body->child(0));
    EXPECT_EQ(top->getComponent<Probe>()->target.get(),
              crate);                                   // "." in Box's file: this instance's root
    EXPECT_EQ(crate->getComponent<Plain>()->value, 3);  // added

    GameObject* extra = crate->child(2);
    EXPECT_EQ(extra->name(), "Extra");
    EXPECT_EQ(extra->getComponent<Probe>()->target.get(), top);  // a scene path

    // The second instance is untouched by the first one's overrides.
    GameObject* plain = roots[1];
    EXPECT_EQ(plain->name(), "Box");
    EXPECT_EQ(plain->tag(), "Crate");
    // Box as it was written, without Extra. The two instances share one parsed prefab text, so
    // overrides must be applied to each instance and not to the prefab itself.
    ASSERT_EQ(plain->childCount(), 2u);
    EXPECT_EQ(plain->child(0)->name(), "Lid");
    EXPECT_TRUE(plain->child(0)->activeSelf());
    // Paths are resolved per instance: this Probe finds its own Lid, not the renamed one in the
    // first crate.
    EXPECT_EQ(plain->getComponent<Probe>()->target.get(), plain->child(0));
    EXPECT_EQ(plain->getComponent<Probe>()->targets.size(), 2u);
    EXPECT_EQ(plain->child(1)->getComponents<Plain>()[1]->value, 6);
}

TEST_F(SceneReader, PrefabRootReferenceIsTheInstanceRoot) {
    // Both instances are renamed, so neither root is called "Box" any more. "." still has to find
    // it, and each Lid must get its own root and not the other one's.
    auto roots =
        load(R"({"objects": [{"prefab": "Box", "name": "One"}, {"prefab": "Box", "name": "Two"}]})",
             {{"Box", R"({"root": {"name": "Box", "children": [
                          {"name": "Lid", "components": [{"type": "Probe", "fields": {"target": {"ref": "."}}}]}]}})"}});
    EXPECT_EQ(roots[0]->child(0)->getComponent<Probe>()->target.get(), roots[0]);
    EXPECT_EQ(roots[1]->child(0)->getComponent<Probe>()->target.get(), roots[1]);
}

TEST_F(SceneReader, SceneReferencesIntoPrefabInstances) {
    // Manager comes before the crates in the file, so its references point at objects that are
    // built later. Both crates have the same inner names, and only the leading "Crate2" tells them
    // apart.
    auto roots = load(R"({"objects": [
        {"name": "Manager", "components": [{"type": "Probe", "fields": {
            "target": {"ref": "Crate2/Body/Handle"}, "other": {"ref": "Crate2/Lid"}}}]},
        {"prefab": "Box", "name": "Crate1"},
        {"prefab": "Box", "name": "Crate2"}]})",
                      kBox);
    auto* m = roots[0]->getComponent<Probe>();
    // Handle has no Probe, so target receives the object itself, while other below receives the
    // Probe component found on Lid.
    EXPECT_EQ(m->target.get(), roots[2]->child(1)->child(0));
    EXPECT_EQ(m->other.get(), roots[2]->child(0)->getComponent<Probe>());
}

// A path is resolved from the root of the file that wrote it, not from the object that receives
// it. Body belongs to Box, yet its overridden target "Cab" is found, because Truck's file wrote
// that line and Cab is Truck's child.
TEST_F(SceneReader, NestedPrefabsKeepEachFilesReferenceRoot) {
    // Truck's file overrides the Box inside it; its references are relative to Truck.
    std::map<std::string, std::string> prefabs = kBox;
    prefabs["vehicles/Truck"] = R"({"root": {"name": "Truck",
        "components": [{"type": "Probe", "fields": {"target": {"ref": "Cargo/Lid"}}}],
        "children": [
            {"name": "Cab"},
            {"prefab": "Box", "name": "Cargo",
             "overrides": [{"path": "Body", "components": [{"type": "Probe", "fields": {"target": {"ref": "Cab"}}}]}],
             "children": [{"name": "Strap", "components": [{"type": "Probe", "fields": {"target": {"ref": "."}}}]}]}]}})";
    auto roots = load(
        R"({"objects": [{"prefab": "vehicles/Truck", "name": "T1"}, {"prefab": "vehicles/Truck", "name": "T2"}]})",
        prefabs);
    // Checked for two trucks, so a reference that crossed from one instance into the other would
    // show.
    for (GameObject* truck : roots) {
        GameObject* cab = truck->child(0);
        // Under Cargo the order is Lid, Body, Strap: first Box's own children, then the one Truck
        // adds.
        GameObject* cargo = truck->child(1);
        EXPECT_EQ(cargo->name(), "Cargo");
        EXPECT_EQ(truck->getComponent<Probe>()->target.get(), cargo->child(0));
        EXPECT_EQ(cargo->child(1)->getComponent<Probe>()->target.get(), cab);    // Truck-relative
        EXPECT_EQ(cargo->getComponent<Probe>()->target.get(), cargo->child(0));  // Box-relative
        EXPECT_EQ(cargo->child(2)->getComponent<Probe>()->target.get(), truck);  // "." of Truck
    }
}

TEST_F(SceneReader, RenamesKeepEachFilesReferencesWorking) {
    // Truck renames Box's Lid to Hatch and refers to it by its new name; Box's own
    // references still use "Lid"; the scene renames Truck's Cab and uses its own names.
    std::map<std::string, std::string> prefabs = kBox;
    // One object carries three names: Lid in Box, Hatch in Truck and Door in the scene. Each file
    // uses the name it sees, so the scene's override is addressed as "Cargo/Hatch", while the
    // scene's own reference says "Big/Cargo/Door".
    prefabs["Truck"] = R"({"root": {"name": "Truck",
        "components": [{"type": "Probe", "fields": {"target": {"ref": "Cargo/Hatch"}, "targets": [{"ref": "Cab"}]}}],
        "children": [
            {"name": "Cab"},
            {"prefab": "Box", "name": "Cargo", "overrides": [{"path": "Lid", "name": "Hatch"}]}]}})";
    auto roots = load(R"({"objects": [
        {"prefab": "Truck", "name": "Big", "overrides": [{"path": "Cab", "name": "Cockpit"}, {"path": "Cargo/Hatch", "name": "Door"}]},
        {"name": "Watcher", "components": [{"type": "Probe", "fields": {"target": {"ref": "Big/Cargo/Door"}, "targets": [{"ref": "Big/Cockpit"}]}}]}]})",
                      prefabs);
    GameObject* truck = roots[0];
    GameObject* cockpit = truck->child(0);
    GameObject* door = truck->child(1)->child(0);
    EXPECT_EQ(cockpit->name(), "Cockpit");
    EXPECT_EQ(door->name(), "Door");
    auto* t = truck->getComponent<Probe>();
    // Truck's file wrote "Cargo/Hatch", and no object has the name Hatch in the finished scene.
    // The path must be matched against the names as Truck knew them, or every rename by a user of
    // a prefab would break the references inside it.
    EXPECT_EQ(t->target.get(), door);
    // The same holds for entries of a list field: "Cab" still leads to the object now named
    // Cockpit.
    EXPECT_EQ(t->targets[0].get(), cockpit);
    EXPECT_EQ(truck->child(1)->getComponent<Probe>()->target.get(), door);  // Box's "Lid"
    auto* w = roots[1]->getComponent<Probe>();
    EXPECT_EQ(w->target.get(), door);
    EXPECT_EQ(w->targets[0].get(), cockpit);
}

TEST_F(SceneReader, ControlBindingIsReadAndInvoked) {
    // The three actions cover a numeric argument, no argument, and an operation on the object
    // itself, which names no component. Button comes before its targets, so these too are resolved
    // after all objects exist.
    auto roots = load(R"({"objects": [
        {"name": "Button", "components": [{"type": "Probe", "fields": {"onClick": [
            {"target": "Counter", "component": "Probe", "op": "AddCount", "arg": 2},
            {"target": "Counter", "component": "Probe", "op": "Bump"},
            {"target": "Panel", "op": "SetActive", "arg": false}]}}]},
        {"name": "Counter", "components": [{"type": "Plain"}, {"type": "Probe", "fields": {"count": 1}}]},
        {"name": "Panel"}]})");
    auto* button = roots[0]->getComponent<Probe>();
    ASSERT_EQ(button->onClick.actions.size(), 3u);
    auto* counter = roots[1]->getComponent<Probe>();
    button->onClick.invoke();
    // The count starts at 1 from the scene, and AddCount with 2 makes it 3. The second invoke
    // below adds 2 again and gives 5, so a binding can be fired repeatedly.
    EXPECT_EQ(counter->count, 3);
    EXPECT_EQ(counter->bumps, 1);
    EXPECT_FALSE(roots[2]->activeSelf());
    button->onClick.invoke();
    EXPECT_EQ(counter->count, 5);
}

TEST_F(SceneReader, FailedBuildBuildsNothingAndRunsNoLifecycle) {
    GameObject* before = world.createObject("Existing");
    // Taken after Existing is created, so the same number afterwards means that all objects of the
    // failed build were freed.
    std::size_t live = liveObjectCount();
    PrefabLoader prefabs = PrefabLoader::fromTexts(kBox);
    // Everything parses; the last reference fails only once it is all built.
    ParsedScene scene = parseScene(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"target": {"ref": "B"}}}]},
        {"prefab": "Box"},
        {"name": "B", "components": [{"type": "Probe", "fields": {"count": 2}}],
         "children": [{"name": "C", "components": [{"type": "Probe", "fields": {"target": {"ref": "B/Nope"}}}]}]}]})",
                                   "scenes/Test.json", prefabs);
    try {
        buildScene(world, scene);
        // Reached only if buildScene returns normally; without it a build that wrongly succeeded
        // would pass this part unnoticed.
        FAIL() << "the build should fail";
    } catch (const SceneError& e) {
        // The location follows the scene's JSON: the third root, its first child C, that child's
        // first component.
        EXPECT_EQ(std::string(e.what()),
                  "scenes/Test.json: at /objects/2/children/0/components/0/fields/target: the "
                  "reference \"B/Nope\" "
                  "does not resolve: no object at that path among the scene's objects");
    }
    EXPECT_EQ(world.roots(), std::vector<GameObject*>{before});
    EXPECT_EQ(liveObjectCount(), live);
    EXPECT_TRUE(events().empty()) << events().front();
    // A failed build must not leave a start or an update waiting either, and only a frame can
    // bring that to light.
    world.runFrame(1.0 / 60);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(world.updatingCount(), 0u);
}

TEST_F(SceneReader, LifecycleOfABuild) {
    auto roots = load(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"target": {"ref": "C"}}}],
         "children": [{"name": "B", "components": [{"type": "Probe", "fields": {"target": {"ref": "A"}}}]}]},
        {"name": "C", "components": [{"type": "Probe", "enabled": false}, {"type": "Probe", "fields": {"target": {"ref": "A/B"}}}]},
        {"name": "Off", "active": false, "components": [{"type": "Probe"}]}]})");
    // awake/onEnable of everything (in hierarchy order) before the build returns; the
    // disabled probe wakes but is not enabled, the inactive object's does not wake.
    std::vector<std::string> atBuild = {"awake:A", "enable:A", "awake:B", "enable:B",
                                        "awake:C", "awake:C",  "enable:C"};
    EXPECT_EQ(events(), atBuild);
    for (GameObject* o : {roots[0], roots[0]->child(0), roots[1]}) {
        // A target that is set now must have been set by the time of awake; the disabled Probe on
        // C has no target and passes through the second condition. Off is left out because it
        // never woke.
        for (Probe* p : o->getComponents<Probe>())
            EXPECT_TRUE(p->targetSetAtAwake || !p->target) << o->name();
    }
    EXPECT_TRUE(roots[0]->getComponent<Probe>()->targetSetAtAwake);
    // All starts run before the first update. C appears once in each group because its disabled
    // Probe gets neither.
    world.runFrame(1.0 / 60);
    // The log is not cleared in between, so the expected list continues from the build's own
    // events.
    std::vector<std::string> frame1 = atBuild;
    for (const char* e : {"start:A", "start:B", "start:C", "update:A", "update:B", "update:C"})
        frame1.push_back(e);
    EXPECT_EQ(events(), frame1);
    // A frame does not wake an inactive object either.
    EXPECT_EQ(countEvents("awake:Off"), 0);
}

TEST_F(SceneReader, ParsedSceneBuildsAgain) {
    PrefabLoader prefabs = PrefabLoader::fromTexts(kBox);
    ParsedScene scene =
        parseScene(R"({"objects": [{"prefab": "Box"}]})", "scenes/Test.json", prefabs);
    // Counts the objects a build will make, not the entries in the text: the single prefab entry
    // stands for Box, Lid, Body and Handle.
    EXPECT_EQ(scene.objectCount, 4u);
    auto first = buildScene(world, scene);
    // Building does not use up the parsed scene, and the first build's objects stay beside the new
    // ones.
    auto second = buildScene(world, scene);
    ASSERT_EQ(world.roots().size(), 2u);
    EXPECT_NE(first[0], second[0]);
    // References are looked up anew for each build, so the second Box points at its own Lid and
    // not at the first one's.
    EXPECT_EQ(second[0]->getComponent<Probe>()->target.get(), second[0]->child(0));
}

TEST_F(SceneReader, BuildPrefabUnderAParent) {
    PrefabLoader prefabs = PrefabLoader::fromTexts(kBox);
    std::shared_ptr<const ParsedPrefab> box =
        parsePrefab(kBox.at("Box"), "prefabs/Box.json", prefabs);
    EXPECT_EQ(box->objectCount, 4u);
    // The height counts objects along the deepest branch: Box, Body, Handle makes 3.
    EXPECT_EQ(box->height, 3);
    GameObject* shelf = world.createObject("Shelf");
    shelf->transform().setPosition(Vec3(0, 10, 0));
    // The parent is already in the world, but the prefab's paths still start at its own root, so
    // "Lid" needs no "Shelf" in front.
    GameObject* made = buildPrefab(world, *box, shelf);
    EXPECT_EQ(made->parent(), shelf);
    EXPECT_EQ(made->getComponent<Probe>()->target.get(), made->child(0));
    // Lid's position of 1 is local to Box, Box sits at the shelf's origin, and the shelf is at
    // height 10, which gives 11.
    expectNear(made->child(0)->transform().position(), Vec3(0, 11, 0));
    // Four objects are built, but Handle carries no Probe and so logs nothing.
    EXPECT_EQ(countEvents("awake:"), 3);  // Box, Lid, Body
}

TEST_F(SceneReader, EmptySceneAndUnicodeNames) {
    // An empty list is a valid scene and gives no roots; it is not an error.
    EXPECT_TRUE(load(R"({"objects": []})").empty());
    // A name may hold spaces and characters outside ASCII, and the reference must match them
    // exactly; "/" separates the two levels.
    auto roots = load(R"({"objects": [{"name": "Zürich ☃", "children": [{"name": "ß"}]},
                                       {"name": "R", "components": [{"type": "Probe", "fields": {"target": {"ref": "Zürich ☃/ß"}}}]}]})");
    EXPECT_EQ(roots[1]->getComponent<Probe>()->target.get(), roots[0]->child(0));
}

TEST_F(SceneReader, MessagesStayOneLineOfValidUtf8) {
    // The JSON escape for character 7 becomes a real control byte in the type name. The message
    // shows it as <07>, so it cannot disturb a terminal or a log line.
    std::string error = sceneError(
        "{\"objects\": [{\"name\": \"a\\nb\", \"components\": [{\"type\": \"No\\u0007pe\"}]}]}");
    // The text ends with the registered component types in alphabetical order, so registering
    // another test type means changing it here.
    EXPECT_EQ(error,
              "scenes/Test.json: at /objects/0/components/0/type: expected a registered component "
              "type, not "
              "\"No<07>pe\" (registered: Button, Plain, Probe, SampleCounter)");
    // Cut on a character boundary.
    std::string longName;
    for (int i = 0; i < 80; ++i) longName += "é";  // two bytes each
    error = sceneError(R"({"objects": [{"name": "A", "components": [{"type": ")" + longName +
                       R"("}]}]})");
    // The 80 characters take 160 bytes. The message keeps 50 of them, 100 bytes, and adds "..."; a
    // cut between the two bytes of an é would leave invalid UTF-8.
    std::string shown;
    for (int i = 0; i < 50; ++i) shown += "é";
    EXPECT_NE(error.find("not \"" + shown + "...\""), std::string::npos) << error;
}

}  // namespace
}  // namespace velmar::scenetest
