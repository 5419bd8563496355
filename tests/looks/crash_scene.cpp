#include "looks/crash_scene.h"

#include "game/game_components.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/input/input.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/ui/event_system.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace velmar::test {

namespace {

// Draws nothing: the tests read the collected frame, or draw it themselves.
class DiscardingBackend : public RenderBackend {
public:
    void submit(const RenderFrame&) override {}
};

const SceneRegistry& content() {
    static const std::unique_ptr<SceneRegistry> registry = [] {
        const std::string dir = VELMAR_CONTENT_DIR;
        EXPECT_EQ(materials().loadFile(dir + "/materials.json"), std::nullopt);
        EXPECT_EQ(audioClips().load(dir + "/sounds.json"), std::nullopt);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerGameComponents(ComponentRegistry::global());
        auto r = std::make_unique<SceneRegistry>(dir);
        EXPECT_EQ(r->load(), std::nullopt);
        return r;
    }();
    return *registry;
}

}  // namespace

CrashScene::CrashScene(int level, const std::string& route) {
    const SceneRegistry& registry = content();
    EXPECT_EQ(world_.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json"),
              std::nullopt);
    resetInput();
    input().attach(world_);
    VelmarGame::resetGlobalValues();
    VelmarGame::GlobalValues::selectedMode = 0;
    VelmarGame::GlobalValues::selectedLevel = level;
    velmar::random().seed(Random::kDefaultSeed);
    RenderSystem::of(world_).setBackend(std::make_shared<DiscardingBackend>());
    if (!route.empty()) {
        const std::string file = std::string(VELMAR_SOURCE_DIR) + "/tests/crash_levels/inputs/level" +
                                 std::to_string(level) + "_" + route + ".input";
        auto parsed = InputScript::load(file);
        if (!parsed.ok()) {
            ADD_FAILURE() << parsed.message();
            return;
        }
        script_ = std::make_unique<InputScript>(std::move(*parsed.script));
        script_->attach(world_, input(), eventSystem(),
                        [](const std::string& err) { ADD_FAILURE() << "the route stopped: " << err; });
    }
    manager_ = std::make_unique<SceneManager>(world_, registry);
    manager_->setWaitForBackgroundLoads(true);
    if (auto err = manager_->loadFirst("Gameplay")) {
        ADD_FAILURE() << *err;
        return;
    }
    loaded_ = true;
    frame();
}

CrashScene::~CrashScene() {
    world_.unloadScene();
    script_.reset();
    manager_.reset();
}

void CrashScene::frame() {
    world_.runFrame(kFrame);
    ++frames_;
}

const RenderFrame& CrashScene::drawn() { return RenderSystem::of(world_).frame(); }

}  // namespace velmar::test
