// Small worlds for the level-prop tests: the game's layer table, clean game state, a
// seeded random source, scene text loading, and a component that writes down what the
// event relays call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/world.h"

namespace VelmarGame::propstest {

// A target for scene-wired action lists: "Note" appends its argument to notes().
class Notebook : public velmar::Behaviour {
public:
    void note(std::string text) { notes().push_back(std::move(text)); }
    static std::vector<std::string>& notes();
    static void reflect(velmar::TypeBuilder<Notebook>& t);
};

// Registers the level props, physics, ui, scene types and Notebook, once.
void registerTypes();

// A world with the game's layer table; game state reset and the random source seeded
// before each test, game state reset again after it.
class PropsTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kSeed = 12345;
    void SetUp() override;
    void TearDown() override;

    // Builds scene text into the world (awake/onEnable run; start at the next frame).
    std::vector<velmar::GameObject*> load(std::string_view sceneText);
    void runFrames(int frames);           // headless frames of 1/60 s real time
    void runRealSeconds(double seconds);  // frames until that much more real time passed

    velmar::World world;
};

}  // namespace VelmarGame::propstest
