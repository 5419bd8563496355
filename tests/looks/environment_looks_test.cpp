// The crash scene's environments as a player sees them, for every level: the level
// shows one variant of one environment, every variant is shown by some level, each
// variant's ground is a colour of its own when drawn (lit by its own sun, sky and fog),
// and the ground reaches past all that any camera of the intro and the start of the
// drive can see, so its edge never shows. Needs a display (a virtual one serves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/app/random.h"
#include "platform/audio/clip_library.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/material_library.h"
#include "platform/render/render_system.h"
#include "platform/runtime/component_types.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_registry.h"
#include "render_gl/render_gl_test_util.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace velmar {
namespace {

constexpr int kLevels = 10;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kWatched = 6.0;  // the intro (4.5 s) and the first moments of the drive

class DiscardingBackend : public RenderBackend {
public:
    void submit(const RenderFrame&) override {}
};

// One level of the crash scene loaded as the program loads it.
struct LevelScene {
    World world;
    std::unique_ptr<SceneManager> manager;
    GameObject* variant = nullptr;  // the environment variant shown
    GameObject* ground = nullptr;   // its Ground

    explicit LevelScene(const SceneRegistry& scenes, int level) {
        EXPECT_EQ(world.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json"),
                  std::nullopt);
        input().attach(world);
        VelmarGame::resetGlobalValues();
        VelmarGame::GlobalValues::selectedMode = 0;
        VelmarGame::GlobalValues::selectedLevel = level;
        velmar::random().seed(Random::kDefaultSeed);
        RenderSystem::of(world).setBackend(std::make_shared<DiscardingBackend>());
        manager = std::make_unique<SceneManager>(world, scenes);
        if (auto err = manager->loadFirst("Gameplay")) {
            ADD_FAILURE() << *err;
            return;
        }
        world.runFrame(kFrame);
        GameObject* envs = world.find("Envs");
        if (!envs) return;
        for (std::size_t e = 0; e < envs->childCount(); ++e) {
            GameObject* env = envs->child(e);
            for (std::size_t v = 0; v < env->childCount(); ++v) {
                if (!env->child(v)->activeInHierarchy()) continue;
                EXPECT_EQ(variant, nullptr) << "level " << level << " shows two variants";
                variant = env->child(v);
            }
        }
        if (variant) ground = world.find(variant->path() + "/Ground");
    }
    ~LevelScene() { world.unloadScene(); }

    const RenderFrame& frame() { return RenderSystem::of(world).frame(); }
    const DrawItem* groundDraw() {
        for (const DrawItem& d : frame().draws) {
            if (ground && d.object == ground->id()) return &d;
        }
        return nullptr;
    }
};

class EnvironmentLooks : public test::RendererTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(materials().loadFile(std::string(VELMAR_CONTENT_DIR) + "/materials.json"),
                  std::nullopt);
        ASSERT_EQ(audioClips().load(std::string(VELMAR_CONTENT_DIR) + "/sounds.json"), std::nullopt);
        registerPlatformComponents(ComponentRegistry::global());
        VelmarGame::registerGameComponents(ComponentRegistry::global());
    }
    void SetUp() override {
        test::RendererTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(scenes_.load(), std::nullopt);
    }

    SceneRegistry scenes_{VELMAR_CONTENT_DIR};
};

std::string text(Vec3 rgb) {
    return "(" + std::to_string(std::lround(rgb.x)) + ", " + std::to_string(std::lround(rgb.y)) +
           ", " + std::to_string(std::lround(rgb.z)) + ")";
}

struct GroundLook {
    Vec3 mean{0};           // the mean colour, 0-255 a channel
    std::size_t bare = 0;   // pixels where nothing was drawn (the clear colour shows)
};

// The ground drawn from 30 m straight above a spot well away from the road and the
// scenery beside it, with the level's own light, sky and fog, cleared to magenta.
GroundLook groundLook(const RgbaImage& image) {
    GroundLook look;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba8 p = image.at(x, y);
            look.mean += Vec3(p.r, p.g, p.b);
            if (p.r > 250 && p.g < 5 && p.b > 250) ++look.bare;
        }
    }
    look.mean /= static_cast<float>(image.width * image.height);
    return look;
}

TEST_F(EnvironmentLooks, EveryVariantIsShownAndHasAGroundColourOfItsOwn) {
    std::set<std::string> shown;
    std::vector<std::pair<std::string, Vec3>> colours;
    std::size_t variants = 0;  // in the scene's holder of environments
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelScene scene(scenes_, level);
        ASSERT_NE(scene.variant, nullptr) << "no environment shown";
        ASSERT_NE(scene.groundDraw(), nullptr) << scene.variant->path() << " draws no ground";
        const std::string name = scene.variant->path();
        EXPECT_TRUE(shown.insert(name).second) << name << " is shown by two levels";

        if (level == 0) {
            for (std::size_t e = 0; e < scene.variant->parent()->parent()->childCount(); ++e)
                variants += scene.variant->parent()->parent()->child(e)->childCount();
        }

        RenderFrame frame = scene.frame();
        CameraView above = test::cameraLookingAt({110, 30, 120}, {110, 0, 120}, {0, 0, 1});
        above.clearColor = Color{1, 0, 1, 1};
        frame.cameras = {above};
        const GroundLook look = groundLook(draw(frame));
        EXPECT_EQ(look.bare, 0u) << name << ": no ground under part of the view";
        colours.emplace_back(name, look.mean);
    }
    EXPECT_EQ(shown.size(), variants) << "a variant no level shows";

    for (std::size_t a = 0; a < colours.size(); ++a) {
        const Vec3 c = colours[a].second;
        for (std::size_t b = a + 1; b < colours.size(); ++b) {
            const Vec3 d = glm::abs(c - colours[b].second);
            EXPECT_GE(d.x + d.y + d.z, 18.0f)
                << colours[a].first << " and " << colours[b].first << " have the same ground: "
                << text(c) << " against " << text(colours[b].second);
        }
    }
}

TEST_F(EnvironmentLooks, TheGroundReachesPastWhatEveryCameraSees) {
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelScene scene(scenes_, level);
        const DrawItem* ground = scene.groundDraw();
        ASSERT_NE(ground, nullptr);
        // The ground is flat: its corners in the world bound what it covers. (The frame's
        // draws are collected again every frame: what the test needs is copied now.)
        const Vec3 lo = Vec3(ground->world * Vec4(ground->mesh->boundsMin(), 1));
        const Vec3 hi = Vec3(ground->world * Vec4(ground->mesh->boundsMax(), 1));
        const float groundY = lo.y;
        const float minX = std::min(lo.x, hi.x), maxX = std::max(lo.x, hi.x);
        const float minZ = std::min(lo.z, hi.z), maxZ = std::max(lo.z, hi.z);
        for (double t = 0; t < kWatched; t += kFrame) {
            scene.world.runFrame(kFrame);
            for (const CameraView& camera : scene.frame().cameras) {
                // Seen from the camera, a ground point further than its far clip is
                // never drawn: covering that far all round is covering the whole view.
                const float reach = camera.farClip;
                const Vec3 p = camera.position;
                ASSERT_TRUE(p.x - reach >= minX && p.x + reach <= maxX && p.z - reach >= minZ &&
                            p.z + reach <= maxZ)
                    << "at " << t << " s a camera at (" << p.x << ", " << p.y << ", " << p.z
                    << ") sees " << reach << " m, past the ground's edge (x " << minX << " to "
                    << maxX << ", z " << minZ << " to " << maxZ << ")";
                ASSERT_GT(p.y, groundY) << "a camera under the ground at " << t << " s";
            }
        }
    }
}

}  // namespace
}  // namespace velmar
