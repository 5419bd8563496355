// The scene manager: first load, loads at once and in the background, failures that
// keep the running scene, persistent objects and the lifecycle around a switch.
#include "platform/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_cache.h"
#include "scene/scene_test_util.h"

namespace velmar::scenetest {
namespace {

// Each test writes a small content folder of scene and prefab JSON, points a SceneManager at it
// through a registry and steps a World frame by frame. loadFirst builds before it returns, while
// loadNow and loadInBackground leave a pending request that a later runFrame carries out. Results
// are read from the world's roots, from the names gathered through sceneLoaded, and from the
// shared events() log of Probe lifecycle steps, which tests clear before the stretch they want to
// compare exactly. The registry must have read scenes.json before the manager is created on it.
constexpr double kFrame = 1.0 / 60;

// Gives a root and one child, each with a Probe, so probeScene("A") makes A and AChild, and a
// lifecycle step of the whole scene leaves two events. The name is pasted into the JSON unescaped,
// so it must not hold quotes or backslashes.
std::string probeScene(const std::string& name) {
    return R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "Probe"}],
                            "children": [{"name": ")" +
           name + R"(Child", "components": [{"type": "Probe"}]}]}]})";
}

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        // The log outlives a single test, so entries left by an earlier one would break the exact
        // comparisons below.
        events().clear();
        // The messages for an unknown name print the scenes in this order, so changing the list
        // changes the texts expected below.
        content.write("scenes.json",
                      R"({"scenes": ["A", "B", "C", "Bad", "BadRef", "WithCrate"]})");
        content.write("scenes/A.json", probeScene("A"));
        content.write("scenes/B.json", probeScene("B"));
        content.write("scenes/C.json", probeScene("C"));
        // 99 lies outside the layer range 0-31, so this file already fails when it is parsed,
        // before any switch is pending.
        content.write("scenes/Bad.json", R"({"objects": [{"name": "X", "layer": 99}]})");
        // This one parses, because a path can only be looked up once the scene's objects exist. It
        // stands for failures that show up as late as the switch.
        content.write("scenes/BadRef.json", R"({"objects": [{"name": "X", "components": [
            {"type": "Probe", "fields": {"target": {"ref": "Nowhere"}}}]}]})");
        content.write("scenes/WithCrate.json",
                      R"({"objects": [{"prefab": "props/Crate", "name": "Crate1"}]})");
        // "Lid" is a path from the prefab's own root, so it must find the lid of this very crate
        // under whatever name or parent the instance gets.
        content.write("prefabs/props/Crate.json", R"({"root": {"name": "Crate",
            "components": [{"type": "Probe", "fields": {"target": {"ref": "Lid"}}}],
            "children": [{"name": "Lid"}]}})");
        // A fatal failure in SetUp makes gtest skip the test body, which would otherwise run with
        // a null manager.
        ASSERT_EQ(registry.load(), std::nullopt);
        manager = std::make_unique<SceneManager>(world, registry);
        // Added before any load, so the first scene's name is recorded too.
        manager->sceneLoaded.add([this](const std::string& name) { loaded.push_back(name); });
    }
    // Ends the manager while the world, the registry and the loaded list it works with are still
    // alive. Tests that have already reset it are unaffected, since resetting an empty unique_ptr
    // does nothing.
    void TearDown() override { manager.reset(); }

    std::vector<std::string> rootNames() const {
        std::vector<std::string> names;
        for (GameObject* r : world.roots()) names.push_back(r->name());
        return names;
    }

    // Runs frames until no load is pending (bounded).
    void runUntilLoaded() {
        // Up to 2000 frames with a sleep of at least 1 ms after each unfinished one give the
        // worker two seconds or more, so a stuck load ends as a failed test and not as a hang.
        // With nothing pending, no frame runs at all.
        for (int i = 0; i < 2000 && manager->loading(); ++i) {
            world.runFrame(kFrame);
            if (manager->loading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion in a helper leaves only the helper; the calling test goes on to its
        // own checks.
        ASSERT_FALSE(manager->loading());
    }

    // Load errors begin with the full path of the file, which lies in the temporary folder, so
    // expected texts have to be put together at run time.
    std::string file(const std::string& relative) const {
        return (content.dir() / relative).string();
    }

    // The order of these members matters: registry takes its directory from content, so content
    // must be constructed first. Destruction runs the other way round, which keeps the folder in
    // place until the others are gone.
    TempContent content;
    SceneRegistry registry{content.dir()};
    World world;
    std::unique_ptr<SceneManager> manager;
    std::vector<std::string> loaded;
};

TEST_F(SceneManagerTest, CurrentIsTheLiveManager) {
    EXPECT_EQ(SceneManager::current(), manager.get());
    // Destroying the manager must also clear the static pointer, or current() would hand out a
    // dangling one.
    manager.reset();
    EXPECT_EQ(SceneManager::current(), nullptr);
}

TEST_F(SceneManagerTest, LoadFirstBuildsAtOnce) {
    EXPECT_EQ(manager->loadFirst("A"), std::nullopt);
    EXPECT_EQ(manager->currentScene(), "A");
    EXPECT_EQ(loaded, std::vector<std::string>{"A"});
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
    // Awake and enable come as a pair for each object, parent before child. There is no start yet,
    // since that waits for the first frame.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"awake:A", "enable:A", "awake:AChild", "enable:AChild"}));
    world.runFrame(kFrame);
    // countEvents matches by prefix, so "start:" covers both start:A and start:AChild.
    EXPECT_EQ(countEvents("start:"), 2);
    EXPECT_EQ(countEvents("update:"), 2);
}

TEST_F(SceneManagerTest, LoadFirstReturnsTheError) {
    EXPECT_EQ(manager->loadFirst("Garage"),
              "no scene named 'Garage' in this build (scenes: A, B, C, Bad, BadRef, WithCrate)");
    EXPECT_EQ(manager->loadFirst("Bad"),
              file("scenes/Bad.json") +
                  ": at /objects/0/layer: expected a layer number 0-31 or a layer name");
    EXPECT_EQ(manager->loadFirst("BadRef"),
              file("scenes/BadRef.json") +
                  ": at /objects/0/components/0/fields/target: the reference \"Nowhere\" "
                  "does not resolve: no object at that path among the scene's objects");
    content.remove("scenes/C.json");
    EXPECT_EQ(manager->loadFirst("C"), file("scenes/C.json") + ": cannot be read (No such file or directory)");
    EXPECT_TRUE(world.roots().empty());
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(manager->currentScene(), "");
    EXPECT_TRUE(loaded.empty());
}

TEST_F(SceneManagerTest, LoadNowSwitchesAtTheSceneSwitchPhase) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    // This frame uses up the start events, so after the clear the old scene adds only updates
    // before it goes.
    world.runFrame(kFrame);
    events().clear();
    // 0 means the hook never ran, 1 that B was current by the end of the frame, 2 that it was not.
    // Expecting 1 therefore also proves that the hook ran.
    int phaseSeen = 0;
    world.addHook(FramePhase::EndOfFrame,
                  [&](World&) { phaseSeen = manager->currentScene() == "B" ? 1 : 2; });

    EXPECT_TRUE(manager->loadNow("B"));
    EXPECT_TRUE(manager->loading());
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});  // not before the frame's switch
    world.runFrame(kFrame);
    EXPECT_EQ(phaseSeen, 1);  // switched before the end of that frame
    EXPECT_FALSE(manager->loading());
    EXPECT_EQ(manager->currentScene(), "B");
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(rootNames(), std::vector<std::string>{"B"});
    // The old scene ran its frame, went (every onDisable, then every onDestroy), then the
    // new one woke; its start waits for the next frame, before its first update.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"update:A", "update:AChild", "disable:A", "disable:AChild",
                                        "destroy:A", "destroy:AChild", "awake:B", "enable:B",
                                        "awake:BChild", "enable:BChild"}));
    events().clear();
    world.runFrame(kFrame);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"start:B", "start:BChild", "update:B", "update:BChild"}));
}

TEST_F(SceneManagerTest, MalformedFileLeavesTheSceneRunning) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    log::Capture capture;
    // loadNow parses before it returns, so a broken file is refused on the spot and no request is
    // left for the next frame.
    EXPECT_FALSE(manager->loadNow("Bad"));
    EXPECT_FALSE(manager->loading());
    EXPECT_EQ(capture.text(), "error: cannot load scene 'Bad': " + file("scenes/Bad.json") +
                                  ": at /objects/0/layer: expected a layer number 0-31 or a layer "
                                  "name; staying in 'A'\n");
    world.runFrame(kFrame);
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(manager->currentScene(), "A");
}

TEST_F(SceneManagerTest, FailedBuildLeavesThePreviousSceneAndBuildsNothing) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    world.runFrame(kFrame);
    // Counted beforehand to show that objects built for BadRef are really freed, not merely kept
    // out of the world's roots.
    std::size_t live = liveObjectCount();
    log::Capture capture;
    EXPECT_TRUE(manager->loadNow("BadRef"));  // parses; fails when built at the switch
    world.runFrame(kFrame);
    EXPECT_EQ(capture.count("error: "), 1);
    EXPECT_TRUE(capture.contains(
        "error: cannot load scene 'BadRef': " + file("scenes/BadRef.json") +
        ": at /objects/0/components/0/fields/target: the reference \"Nowhere\" does not "
        "resolve: no object at that path among the scene's objects; staying in 'A'"))
        << capture.text();
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(liveObjectCount(), live);
    EXPECT_EQ(manager->currentScene(), "A");
    // sceneLoaded is raised for scenes that took over, so a failed build adds no name.
    EXPECT_EQ(loaded, std::vector<std::string>{"A"});
    EXPECT_EQ(countEvents("disable:"), 0);
    // X was built, but references are resolved before anything wakes, so its Probe never ran.
    EXPECT_EQ(countEvents("awake:X"), 0);
    // countEvent compares the whole entry, so "update:A" does not also count "update:AChild".
    int updates = countEvent("update:A");
    world.runFrame(kFrame);
    EXPECT_EQ(countEvent("update:A"), updates + 1);  // A and AChild keep running
    EXPECT_EQ(countEvent("update:AChild"), updates + 1);
}

TEST_F(SceneManagerTest, UnknownNameWritesOneErrorLine) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    log::Capture capture;
    EXPECT_FALSE(manager->loadNow("Garage"));
    // With a scene running, "staying in 'A'" comes before the list of scenes; the text from
    // loadFirst has no such part.
    EXPECT_EQ(capture.text(),
              "error: no scene named 'Garage' in this build; staying in 'A' (scenes: A, B, C, Bad, "
              "BadRef, WithCrate)\n");
    // The name is checked before any background work begins, so this call can also refuse at once.
    // It writes a line of its own, which makes two in the capture.
    EXPECT_FALSE(manager->loadInBackground("Garage"));
    EXPECT_EQ(capture.count("no scene named 'Garage'"), 2);
    EXPECT_FALSE(manager->loading());
    world.runFrame(kFrame);
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(manager->currentScene(), "A");
    // A hostile name stays one printable line.
    EXPECT_FALSE(manager->loadNow("x\ny"));
    EXPECT_TRUE(capture.contains("error: no scene named 'x<0A>y' in this build")) << capture.text();
}

TEST_F(SceneManagerTest, BackgroundLoadKeepsTheOldSceneRunningUntilBuilt) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    // The promise works as a latch: the worker blocks in the gate until set_value, so the load
    // cannot finish during the frames counted below.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Atomic because the worker sets it while the test thread polls it.
    std::atomic<bool> workerStarted{false};
    manager->setBackgroundGate([&](const std::string&) {
        workerStarted = true;
        released.wait();
    });
    EXPECT_TRUE(manager->loadInBackground("B"));
    EXPECT_TRUE(manager->loading());
    int frames = 0;
    // Runs at least 10 frames, and goes on to at most 5000 until the worker has reached the gate.
    // Otherwise a slow thread start could let the loop end before any background work was under
    // way.
    while (frames < 10 || (!workerStarted && frames < 5000)) {
        world.runFrame(kFrame);
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(workerStarted);
    EXPECT_TRUE(manager->loading());
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
    // The number of frames varies from run to run, so the updates are compared with the counter:
    // one per frame, the first frame included.
    EXPECT_EQ(countEvent("update:A"), frames);  // the old scene keeps updating meanwhile
    EXPECT_EQ(countEvent("update:AChild"), frames);
    EXPECT_EQ(manager->currentScene(), "A");
    release.set_value();
    runUntilLoaded();
    EXPECT_EQ(manager->currentScene(), "B");
    EXPECT_EQ(rootNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(countEvent("destroy:A"), 1);
    // How many frames pass between release and switch depends on timing, so no fixed count is
    // possible. Equal counts show that parent and child stopped in the same frame.
    EXPECT_EQ(countEvent("update:A"), countEvent("update:AChild"));
}

TEST_F(SceneManagerTest, BackgroundLoadsApplyInTheOrderAsked) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    manager->setBackgroundGate([&](const std::string& scene) {
        if (scene == "B") released.wait();  // B is slow; C is parsed at once
    });
    EXPECT_TRUE(manager->loadInBackground("B"));
    EXPECT_TRUE(manager->loadInBackground("C"));
    for (int i = 0; i < 5; ++i) world.runFrame(kFrame);
    // Gives C time to be parsed. The check below does not depend on it, because B is still held in
    // the gate and nothing may overtake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    world.runFrame(kFrame);
    EXPECT_EQ(manager->currentScene(), "A");  // C is ready, but waits behind B
    release.set_value();
    runUntilLoaded();
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(manager->currentScene(), "C");
    EXPECT_EQ(rootNames(), std::vector<std::string>{"C"});
}

// Headless runs wait for the worker: a slow parse still lands in the frame the load was
// asked for, so the same run always switches at the same frame.
TEST_F(SceneManagerTest, WaitingForBackgroundLoadsAppliesThemInTheFrameAsked) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    manager->setWaitForBackgroundLoads(true);
    manager->setBackgroundGate([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a slow worker
    });
    EXPECT_TRUE(manager->loadInBackground("B"));
    // This call blocks until the 30 ms parse is over. Without the waiting mode a single frame
    // would normally end long before that, with A still current.
    world.runFrame(kFrame);
    EXPECT_EQ(manager->currentScene(), "B");
    EXPECT_FALSE(manager->loading());
    EXPECT_EQ(countEvent("update:A"), 1);  // the old scene ran its one frame meanwhile
}

TEST_F(SceneManagerTest, TwoRequestsForOneSceneLoadItTwice) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    EXPECT_TRUE(manager->loadInBackground("B"));
    // The second request is not merged with the first, even though both name the same scene.
    EXPECT_TRUE(manager->loadInBackground("B"));
    runUntilLoaded();
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B", "B"}));
    // Both copies of B woke, but only the first was destroyed, replaced by the second. A scene can
    // thus be reloaded by asking for it by name again.
    EXPECT_EQ(countEvent("awake:B"), 2);
    EXPECT_EQ(countEvent("destroy:B"), 1);
    EXPECT_EQ(rootNames(), std::vector<std::string>{"B"});
}

TEST_F(SceneManagerTest, LoadNowBehindABackgroundLoadKeepsTheOrder) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    // The waiting mode stays off here; it is the loadNow behind B that forces the frame to wait
    // for B's slow parse. Taking C first would break the order, and leaving C for later would
    // break its promise to switch this frame.
    manager->setBackgroundGate(
        [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
    EXPECT_TRUE(manager->loadInBackground("B"));
    EXPECT_TRUE(manager->loadNow("C"));
    world.runFrame(kFrame);  // the load at once happens this frame, after B
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(manager->loading());
}

TEST_F(SceneManagerTest, BackgroundFailureKeepsTheScene) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    log::Capture capture;
    // The request is accepted because the file has not been parsed yet. The error therefore
    // appears during a later frame, with the same wording loadNow uses.
    EXPECT_TRUE(manager->loadInBackground("Bad"));  // the parse fails on the worker
    runUntilLoaded();
    EXPECT_EQ(capture.text(), "error: cannot load scene 'Bad': " + file("scenes/Bad.json") +
                                  ": at /objects/0/layer: expected a layer number 0-31 or a layer "
                                  "name; staying in 'A'\n");
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
}

TEST_F(SceneManagerTest, PersistentObjectsSurviveALoad) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    GameObject* keeper = world.createObject("Keeper");
    keeper->addComponent<Probe>();
    world.makePersistent(keeper);
    world.runFrame(kFrame);
    // The handle turns false when its object is destroyed, which the raw pointer could not show.
    Handle<GameObject> kept(keeper);
    events().clear();
    EXPECT_TRUE(manager->loadNow("B"));
    world.runFrame(kFrame);
    ASSERT_TRUE(kept);
    // Keeper was created after A, yet it now comes first: A is gone and B's root was added behind
    // it.
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"Keeper", "B"}));
    EXPECT_EQ(countEvent("disable:Keeper"), 0);
    // Keeper is not switched off and on again around the load, and the switching frame gives it
    // its usual single update.
    EXPECT_EQ(countEvent("update:Keeper"), 1);
    world.runFrame(kFrame);
    EXPECT_EQ(countEvent("update:Keeper"), 2);
}

TEST_F(SceneManagerTest, EveryAwakeBeforeAnyStartAtLoad) {
    // P and R point at each other, so whichever is built first has a target that does not exist
    // yet. Both can be set at awake only if the whole scene is built before references are
    // resolved.
    content.write("scenes/C.json", R"({"objects": [
        {"name": "P", "components": [{"type": "Probe", "fields": {"target": {"ref": "Q/R"}}}]},
        {"name": "Q", "children": [{"name": "R", "components": [{"type": "Probe", "fields": {"target": {"ref": "P"}}}]}]}]})");
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    world.runFrame(kFrame);
    events().clear();
    manager->sceneLoaded.add([&](const std::string&) {
        // The whole scene is awake and enabled when sceneLoaded is raised; no start yet.
        EXPECT_EQ(countEvents("awake:"), 2);
        EXPECT_EQ(countEvents("enable:"), 2);
        EXPECT_EQ(countEvents("start:"), 0);
    });
    EXPECT_TRUE(manager->loadNow("C"));
    world.runFrame(kFrame);
    // The first frame only switches, late in its run; starts and updates of the new scene come in
    // this second one.
    world.runFrame(kFrame);
    std::vector<std::string> fresh;
    for (const auto& e : events()) {
        // Leaves out the old scene's update, disable and destroy entries, so that the order within
        // C can be compared alone.
        if (e.find(":P") != std::string::npos || e.find(":R") != std::string::npos)
            fresh.push_back(e);
    }
    EXPECT_EQ(fresh, (std::vector<std::string>{"awake:P", "enable:P", "awake:R", "enable:R",
                                               "start:P", "start:R", "update:P", "update:R"}));
    auto* p = world.find("P")->getComponent<Probe>();
    // P wakes before R and still had its target at that moment.
    EXPECT_TRUE(p->targetSetAtAwake);
    EXPECT_EQ(p->target.get(), world.find("Q/R"));
}

TEST_F(SceneManagerTest, ScenesWithPrefabsFromTheContentFolder) {
    ASSERT_EQ(manager->loadFirst("WithCrate"), std::nullopt);
    GameObject* crate = world.find("Crate1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->getComponent<Probe>()->target.get(), world.find("Crate1/Lid"));
}

TEST_F(SceneManagerTest, InstantiatePrefabAtRunTime) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    events().clear();
    GameObject* parent = world.find("A");
    GameObject* made = manager->instantiatePrefab("props/Crate", parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), parent);
    EXPECT_EQ(made->getComponent<Probe>()->target.get(), made->child(0));
    EXPECT_EQ(events(), (std::vector<std::string>{"awake:Crate", "enable:Crate"}));
    GameObject* again = manager->instantiatePrefab("props/Crate");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parent(), nullptr);

    log::Capture capture;
    EXPECT_EQ(manager->instantiatePrefab("props/Barrel"), nullptr);
    EXPECT_EQ(manager->instantiatePrefab("../scenes/A"), nullptr);
    EXPECT_EQ(
        capture.text(),
        "error: cannot instantiate prefab 'props/Barrel': " + file("prefabs/props/Barrel.json") +
            ": cannot be read (No such file or directory)\n"
            "error: cannot instantiate prefab '../scenes/A': expected a prefab name inside the "
            "prefabs folder, not a name with a \"..\" segment\n");
}

// ---- parses kept for the process ----------------------------------------------------
// A scene loaded again builds from the parse of its first load, as long as none of its
// files changed; any change, to the scene or to a prefab it instances (nested ones too),
// is read again, including a rewrite that keeps the size and lands within the same
// clock tick.

class SceneCacheTest : public SceneManagerTest {
protected:
    void SetUp() override {
        SceneManagerTest::SetUp();
        content.write("scenes.json", R"({"scenes": ["Yard", "Other"]})");
        content.write("scenes/Yard.json",
                      R"({"objects": [{"name": "Yard", "children": [{"prefab": "Shed"}]}]})");
        content.write("scenes/Other.json", R"({"objects": [{"name": "Other"}]})");
        writeShed("Shed", "Door");
        content.write("prefabs/Door.json", R"({"root": {"name": "Door1"}})");
        ASSERT_EQ(registry.load(), std::nullopt);
        SceneCache::process().clear();
    }
    void writeShed(const std::string& name, const std::string& inner) {
        content.write("prefabs/Shed.json", R"({"root": {"name": ")" + name +
                                               R"(", "children": [{"prefab": ")" + inner +
                                               R"("}]}})");
    }
    // Loads Yard now and names what it holds: "Yard/Shed/Door1".
    std::string loadYard() {
        EXPECT_TRUE(manager->loadNow("Yard"));
        world.runFrame(kFrame);
        GameObject* yard = world.find("Yard");
        if (!yard || !yard->child(0) || !yard->child(0)->child(0)) return "nothing";
        return yard->child(0)->name() + "/" + yard->child(0)->child(0)->name();
    }
    SceneCache::Counts counts() const { return SceneCache::process().counts(); }
};

TEST_F(SceneCacheTest, ASceneLoadedAgainBuildsFromItsFirstParse) {
    EXPECT_EQ(loadYard(), "Shed/Door1");
    EXPECT_EQ(loadYard(), "Shed/Door1");
    EXPECT_EQ(loadYard(), "Shed/Door1");
    EXPECT_EQ(counts().parsed, 1u);
    EXPECT_EQ(counts().reused, 2u);
    EXPECT_EQ(rootNames(), std::vector<std::string>{"Yard"}) << "each load replaced the last";
}

TEST_F(SceneCacheTest, AChangedFileIsParsedAgain) {
    ASSERT_EQ(loadYard(), "Shed/Door1");
    // Each rewrite keeps the size of the file it replaces.
    content.write("prefabs/Door.json", R"({"root": {"name": "Door2"}})");  // nested prefab
    EXPECT_EQ(loadYard(), "Shed/Door2");
    writeShed("Shad", "Door");  // the prefab the scene instances
    EXPECT_EQ(loadYard(), "Shad/Door2");
    content.write("scenes/Yard.json",  // the scene itself
                  R"({"objects": [{"name": "Yard", "children": [{"prefab": "Door"}]}]})");
    EXPECT_TRUE(manager->loadNow("Yard"));
    world.runFrame(kFrame);
    ASSERT_NE(world.find("Yard/Door2"), nullptr);
    EXPECT_EQ(counts().parsed, 4u);
    EXPECT_EQ(counts().reused, 0u);
}

TEST_F(SceneCacheTest, AFileBrokenAfterALoadIsReportedNotServedFromTheOldParse) {
    ASSERT_EQ(loadYard(), "Shed/Door1");
    content.write("prefabs/Door.json", R"({"root": {"name": 7}})");
    log::Capture capture;
    EXPECT_FALSE(manager->loadNow("Yard"));
    EXPECT_EQ(capture.count("prefabs/Door.json: at /root/name: expected the object's name"), 1)
        << capture.text();
    content.remove("prefabs/Door.json");
    EXPECT_FALSE(manager->loadNow("Yard"));
    content.write("prefabs/Door.json", R"({"root": {"name": "Door3"}})");
    EXPECT_EQ(loadYard(), "Shed/Door3");
}

TEST_F(SceneCacheTest, BackgroundLoadsAndWorldsWithOtherLayersShareItRightly) {
    ASSERT_EQ(loadYard(), "Shed/Door1");
    EXPECT_TRUE(manager->loadInBackground("Yard"));
    runUntilLoaded();
    EXPECT_EQ(counts().reused, 1u) << "the worker found the parse too";

    // A scene names layers; parsed against another table it may mean another layer.
    content.write("scenes/Other.json", R"({"objects": [{"name": "Other", "layer": "Cars"}]})");
    World other;
    ASSERT_EQ(other.layers().parse(R"({"layers": {"8": "Cars"}})", "layers.json"), std::nullopt);
    SceneManager second(other, registry);
    ASSERT_EQ(second.loadFirst("Other"), std::nullopt);
    EXPECT_EQ(other.find("Other")->layer(), 8);
    World plain;
    SceneManager third(plain, registry);
    EXPECT_NE(third.loadFirst("Other"), std::nullopt) << "no layer \"Cars\" in the default table";
}

TEST_F(SceneCacheTest, PrefabsInstancedAtRunTimeFollowTheirFileFromSceneToScene) {
    ASSERT_EQ(loadYard(), "Shed/Door1");
    ASSERT_NE(manager->instantiatePrefab("Door"), nullptr);
    content.write("prefabs/Door.json", R"({"root": {"name": "Door4"}})");
    ASSERT_NE(manager->instantiatePrefab("Door"), nullptr);
    EXPECT_NE(world.find("Door1"), nullptr) << "within a scene, instances build from one parse";
    EXPECT_EQ(world.find("Door4"), nullptr);
    EXPECT_TRUE(manager->loadNow("Other"));
    world.runFrame(kFrame);
    ASSERT_NE(manager->instantiatePrefab("Door"), nullptr);
    EXPECT_NE(world.find("Door4"), nullptr) << "a new scene reads the changed file";
}

TEST_F(SceneManagerTest, DestroyingTheManagerWaitsForItsWorker) {
    ASSERT_EQ(manager->loadFirst("A"), std::nullopt);
    manager->setBackgroundGate(
        [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    EXPECT_TRUE(manager->loadInBackground("B"));
    // The worker is most likely still in its 20 ms sleep, so the destructor has to wait for it.
    // The pending switch to B is dropped.
    manager.reset();  // no crash, no leak (the sanitizer build checks)
    // A frame after the manager's end checks that the world no longer calls into it and that A
    // keeps running.
    world.runFrame(kFrame);
    EXPECT_EQ(rootNames(), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace velmar::scenetest
