// A crash attempt played twice in one process, the second world built after the first
// had gone and many objects had come and gone in between (so its objects carry other
// ids, in another order): both attempts end at the same frame with the same tree, every
// object in the same place. Contacts, triggers and the handlers they call are told in
// an order of the world's own, not one the ids give.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/input/input_script.h"
#include "platform/runtime/tree_dump.h"
#include "state/global_values.h"
#include "support/shipped_scenes.h"

namespace velmar {
namespace {

const std::filesystem::path kRoutes =
    std::filesystem::path(VELMAR_SOURCE_DIR) / "tests" / "crash_levels" / "inputs";
constexpr double kFrame = 1.0 / 60;
constexpr int kFrames = 14 * 60;  // the drive, the impact and the wreck settling

struct Attempt {
    int impactFrame = -1;  // the first frame in slow motion
    nlohmann::ordered_json tree;
};

Attempt play(int level, const std::string& route) {
    World world;
    EXPECT_FALSE(world.layers().load(test::shippedContent().contentDir() / "layers.json"));
    resetInput();
    resetEventSystem();
    input().attach(world);
    VelmarGame::resetGlobalValues();
    VelmarGame::GlobalValues::selectedMode = 0;
    VelmarGame::GlobalValues::selectedLevel = level;
    random().seed(Random::kDefaultSeed);
    RenderSystem::of(world).setDrawing(false);
    auto parsed = InputScript::load(route);
    EXPECT_TRUE(parsed.ok()) << parsed.message();
    Attempt attempt;
    if (!parsed.ok()) return attempt;
    InputScript script = std::move(*parsed.script);
    script.attach(world, input(), eventSystem());
    SceneManager scenes(world, test::shippedContent());
    scenes.setWaitForBackgroundLoads(true);
    auto error = scenes.loadFirst("Gameplay");
    EXPECT_FALSE(error) << *error;
    for (int frame = 0; frame < kFrames && !error; ++frame) {
        world.runFrame(kFrame);
        if (attempt.impactFrame < 0 && world.time().timeScale() < 1) attempt.impactFrame = frame;
    }
    attempt.tree = dumpTree(world);
    world.unloadScene();
    resetInput();
    resetEventSystem();
    return attempt;
}

// Frees `count` object ids first to last, so the next objects take them in descending
// order of index, unlike a fresh process's ascending one.
void recycleIds(int count) {
    World scratch;
    std::vector<GameObject*> made;
    for (int i = 0; i < count; ++i) made.push_back(scratch.createObject("Scratch"));
    for (GameObject* o : made) scratch.destroyImmediate(o);
}

// The levels whose crash route is there, so a new level is covered as it comes.
std::vector<int> levelsWithRoutes() {
    std::vector<int> levels;
    for (int level = 0; std::filesystem::exists(kRoutes / ("level" + std::to_string(level) +
                                                          "_crash.input"));
         ++level) {
        levels.push_back(level);
    }
    return levels;
}

// Every level's crash route: the car meets the level's hurdle (chain links, barriers,
// blocks), many contacts a step.
class SecondWorldTest : public ::testing::TestWithParam<int> {};

TEST_P(SecondWorldTest, ACrashAttemptPlaysTheSameInASecondWorld) {
    const std::string route = (kRoutes / ("level" + std::to_string(GetParam()) + "_crash.input"))
                                  .string();
    const Attempt first = play(GetParam(), route);
    recycleIds(20000);
    const Attempt second = play(GetParam(), route);
    VelmarGame::resetGlobalValues();
    ASSERT_GE(first.impactFrame, 0) << "the route never reached the hurdle";
    EXPECT_EQ(second.impactFrame, first.impactFrame);
    EXPECT_TRUE(second.tree == first.tree) << "the trees differ";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SecondWorldTest, ::testing::ValuesIn(levelsWithRoutes()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace velmar
