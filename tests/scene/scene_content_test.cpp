// The shipped content folder: the scene list and the sample scene with its prefab.
// "Button" is the test stand-in (scene_test_util.h) with the ui module's fields.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/scene/sample_counter.h"
#include "platform/scene/scene_manager.h"
#include "scene/scene_test_util.h"

namespace velmar::scenetest {
namespace {

// Loads the real content folder and checks that its sample scene builds as written and then runs.
// The fixture registers the component types and reads the scene list before each test, as the
// scene's components are looked up by type name. One test inspects tags, overrides, references and
// the button's binding right after loading; the other steps the world frame by frame and then
// loads the scene a second time.
class ShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        ASSERT_EQ(registry.load(), std::nullopt);
    }
    SceneRegistry registry{VELMAR_CONTENT_DIR};
    World world;
};

TEST_F(ShippedContent, SplashIsTheFirstSceneAndSampleIsListed) {
    EXPECT_EQ(registry.firstScene(), "Splash");
    EXPECT_TRUE(registry.has("Sample"));
}

TEST_F(ShippedContent, SampleSceneBuilds) {
    SceneManager manager(world, registry);
    ASSERT_EQ(manager.loadFirst("Sample"), std::nullopt);

    GameObject* counter = world.find("Counter");
    GameObject* crate = world.find("Crate");
    GameObject* lid = world.find("Crate/Lid");
    ASSERT_TRUE(counter && crate && lid);
    EXPECT_EQ(counter->tag(), "GameController");
    EXPECT_EQ(crate->tag(), "Crate");    // the prefab's
    // Asserted rather than expected, because child(2) below needs a third child.
    ASSERT_EQ(crate->childCount(), 3u);  // Body, Lid and the instance's extra Label
    EXPECT_EQ(crate->child(2)->name(), "Label");
    EXPECT_NEAR(lid->transform().localPosition().y, 1.25f, 1e-6f);  // overridden
    EXPECT_NEAR(crate->transform().eulerAngles().y, 45.0f, 1e-3f);
    EXPECT_FALSE(world.find("Canvas/HiddenPanel")->activeSelf());

    auto* count = counter->getComponent<SampleCounter>();
    auto* crateCount = crate->getComponent<SampleCounter>();
    auto* lidCount = lid->getComponent<SampleCounter>();
    EXPECT_EQ(count->target.get(), lid);       // a scene path into the instance
    EXPECT_EQ(crateCount->target.get(), lid);  // prefab-relative "Lid"
    EXPECT_EQ(lidCount->target.get(), crate);  // prefab-relative "."
    EXPECT_EQ(crateCount->count, 1);
    EXPECT_EQ(lidCount->count, 10);  // overridden

    // The button's binding calls SampleCounter.Add.
    auto* button = world.find("Canvas/AddButton")->getComponent<TestButton>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.actions.size(), 2u);
    // Capturing starts after the load, so the text compared below holds only what the click logs.
    log::Capture capture;
    button->onClick.invoke();
    EXPECT_EQ(count->count, 1);
    // The lid starts at 10 and its bound operation adds -1.
    EXPECT_EQ(lidCount->count, 9);
    EXPECT_EQ(capture.text(), "info: sample counter: 1\ninfo: sample counter: 9\n");
}

TEST_F(ShippedContent, SampleSceneRuns) {
    SceneManager manager(world, registry);
    // Here capturing starts before the load, so the counters' start messages are included.
    log::Capture capture;
    ASSERT_EQ(manager.loadFirst("Sample"), std::nullopt);
    for (int i = 0; i < 120; ++i) world.runFrame(1.0 / 60);
    EXPECT_EQ(capture.count("error"), 0) << capture.text();
    EXPECT_TRUE(capture.contains("info: sample counter 'Counter' starts at 0, target 'Crate/Lid'"))
        << capture.text();
    EXPECT_TRUE(capture.contains("info: sample counter 'Crate/Lid' starts at 10, target 'Crate'"))
        << capture.text();
    // Loading it again replaces it.
    EXPECT_TRUE(manager.loadInBackground("Sample"));
    // The load needs both real time for its background work and frames to finish in. The sleep
    // gives it the first, and the limit of 2000 turns keeps a stuck load from hanging the test.
    for (int i = 0; i < 2000 && manager.loading(); ++i) {
        world.runFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(manager.loading());
    // The scene has three roots; if the old ones had stayed there would be six.
    EXPECT_EQ(world.roots().size(), 3u);
}

}  // namespace
}  // namespace velmar::scenetest
