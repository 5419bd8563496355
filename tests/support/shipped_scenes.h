// The game's shipped scenes played in the test's own process: the content and every
// component type loaded once, as the program loads them, and a fixture with a fresh
// game state, input, event system and settings store (in a temporary folder) around a
// scene manager over that content. Drawing is off, as in a headless run, and
// background loads are waited for, so a test steps frames and finds the next scene.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/game_components.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_access.h"
#include "platform/ui/event_system.h"
#include "state/global_values_fields.h"

namespace velmar::test {

inline const SceneRegistry& shippedContent() {
    static const std::unique_ptr<SceneRegistry> registry = [] {
        const std::filesystem::path dir = VELMAR_CONTENT_DIR;
        EXPECT_FALSE(materials().loadFile(dir / "materials.json"));
        EXPECT_FALSE(audioClips().load(dir / "sounds.json"));
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerGameComponents(ComponentRegistry::global());
        auto r = std::make_unique<SceneRegistry>(dir);
        EXPECT_FALSE(r->load());
        return r;
    }();
    return *registry;
}

// `Base` is the GoogleTest fixture to build on (::testing::TestWithParam<T> for a table).
template <class Base = ::testing::Test>
class ShippedScenes : public Base {
protected:
    explicit ShippedScenes(const std::string& name)
        : storeDir_(std::filesystem::temp_directory_path() /
                    ("velmar-" + name + "-" + std::to_string(::getpid()))),
          manager_(world_, shippedContent()) {}

    void SetUp() override {
        std::filesystem::remove_all(storeDir_);
        store_ = std::make_unique<SettingsStore>(storeDir_);
        setCurrentSettingsStore(store_.get());
        VelmarGame::resetGlobalValues();
        resetInput();
        resetEventSystem();
        random().seed(Random::kDefaultSeed);
        EXPECT_FALSE(world_.layers().load(shippedContent().contentDir() / "layers.json"));
        input().attach(world_);
        RenderSystem::of(world_).setDrawing(false);  // as the headless program runs
        manager_.setWaitForBackgroundLoads(true);
    }
    void TearDown() override {
        world_.unloadScene();
        materials().resetToLoaded();  // as the next start of the game has them
        setCurrentSettingsStore(nullptr);
        resetEventSystem();
        resetInput();
        VelmarGame::resetGlobalValues();
        std::filesystem::remove_all(storeDir_);
    }

    std::filesystem::path storeDir_;
    std::unique_ptr<SettingsStore> store_;
    World world_;
    SceneManager manager_;
};

}  // namespace velmar::test
