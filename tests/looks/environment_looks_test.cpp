// The crash scene's environments as a player sees them, for every level: the level
// shows one variant of one environment, every variant is shown by some level, each
// variant's ground is a colour of its own when drawn (lit by its own sun, sky and fog),
// the ground reaches past all that any camera of the intro, the drive and the finish
// can see, so its edge never shows, and every prop stands on the ground, none where
// another stands. Needs a display (a virtual one serves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "looks/crash_scene.h"
#include "platform/core/game_object.h"
#include "render_gl/render_gl_test_util.h"

namespace velmar {
namespace {

constexpr int kLevels = 10;
constexpr double kWatched = 20.0;  // the intro, the winning drive and the finish

// The environment variant a level shows (null when none or two are), and its ground
// as the frame draws it.
struct ShownEnvironment {
    GameObject* variant = nullptr;
    const DrawItem* ground = nullptr;  // in the scene's last collected frame
};

ShownEnvironment shownEnvironment(test::CrashScene& scene) {
    ShownEnvironment shown;
    GameObject* envs = scene.world().find("Envs");
    if (!envs) return shown;
    for (std::size_t e = 0; e < envs->childCount(); ++e) {
        GameObject* env = envs->child(e);
        for (std::size_t v = 0; v < env->childCount(); ++v) {
            if (!env->child(v)->activeInHierarchy()) continue;
            EXPECT_EQ(shown.variant, nullptr) << "two variants shown";
            shown.variant = env->child(v);
        }
    }
    const GameObject* ground = shown.variant ? scene.world().find(shown.variant->path() + "/Ground")
                                             : nullptr;
    for (const DrawItem& d : scene.drawn().draws) {
        if (ground && d.object == ground->id()) shown.ground = &d;
    }
    return shown;
}

using EnvironmentLooks = test::RendererTest;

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
        test::CrashScene scene(level);
        ASSERT_TRUE(scene.loaded());
        const ShownEnvironment env = shownEnvironment(scene);
        ASSERT_NE(env.variant, nullptr) << "no environment shown";
        ASSERT_NE(env.ground, nullptr) << env.variant->path() << " draws no ground";
        const std::string name = env.variant->path();
        EXPECT_TRUE(shown.insert(name).second) << name << " is shown by two levels";

        if (level == 0) {
            const GameObject* holder = env.variant->parent()->parent();
            for (std::size_t e = 0; e < holder->childCount(); ++e)
                variants += holder->child(e)->childCount();
        }

        RenderFrame frame = scene.drawn();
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
        test::CrashScene scene(level, "win");
        ASSERT_TRUE(scene.loaded());
        const DrawItem* ground = shownEnvironment(scene).ground;
        ASSERT_NE(ground, nullptr);
        // The ground is flat: its corners in the world bound what it covers. (The frame's
        // draws are collected again every frame: what the test needs is copied now.)
        const Vec3 lo = Vec3(ground->world * Vec4(ground->mesh->boundsMin(), 1));
        const Vec3 hi = Vec3(ground->world * Vec4(ground->mesh->boundsMax(), 1));
        const float groundY = lo.y;
        const float minX = std::min(lo.x, hi.x), maxX = std::max(lo.x, hi.x);
        const float minZ = std::min(lo.z, hi.z), maxZ = std::max(lo.z, hi.z);
        while (scene.seconds() < kWatched) {
            scene.frame();
            const double t = scene.seconds();
            for (const CameraView& camera : scene.drawn().cameras) {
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

// The world box of everything a prop (one child of the variant, a tree with its trunk and
// crown or a single shed) draws.
struct PropBox {
    std::string name;
    Vec3 lo{1e9f}, hi{-1e9f};
    int meshes = 0;
    float width() const { return std::max(hi.x - lo.x, hi.z - lo.z); }  // across, the wider way
};

std::vector<PropBox> propBoxes(test::CrashScene& scene, const GameObject& variant,
                               const DrawItem* ground) {
    std::vector<PropBox> props;
    for (std::size_t i = 0; i < variant.childCount(); ++i) {
        const GameObject* prop = variant.child(i);
        PropBox box{prop->name()};
        const std::string prefix = prop->path();
        for (const DrawItem& d : scene.drawn().draws) {
            if (&d == ground) continue;
            const auto* object = dynamic_cast<const GameObject*>(resolveObject(d.object));
            if (!object || object->path().rfind(prefix, 0) != 0) continue;
            const Vec3 a = d.mesh->boundsMin(), b = d.mesh->boundsMax();
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 local(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y,
                                 corner & 4 ? b.z : a.z);
                const Vec3 world = Vec3(d.world * Vec4(local, 1));
                box.lo = glm::min(box.lo, world);
                box.hi = glm::max(box.hi, world);
            }
            ++box.meshes;
        }
        if (box.meshes > 0) props.push_back(box);
    }
    return props;
}

TEST_F(EnvironmentLooks, PropsStandOnTheGroundAndNotInsideEachOther) {
    for (int level = 0; level < kLevels; ++level) {
        test::CrashScene scene(level);
        ASSERT_TRUE(scene.loaded());
        const ShownEnvironment env = shownEnvironment(scene);
        ASSERT_NE(env.ground, nullptr);
        SCOPED_TRACE(env.variant->path());
        const float groundY = Vec3(env.ground->world * Vec4(env.ground->mesh->boundsMax(), 1)).y;
        const std::vector<PropBox> props = propBoxes(scene, *env.variant, env.ground);
        EXPECT_FALSE(props.empty());
        for (std::size_t a = 0; a < props.size(); ++a) {
            EXPECT_LE(props[a].lo.y, groundY + 0.1f) << props[a].name << " floats";
            for (std::size_t b = a + 1; b < props.size(); ++b) {
                // Two props in one place draw through each other and flicker where their
                // faces meet: a prop may touch or lean into another (a tree on a hill,
                // hills in a ridge), but not stand where the other stands.
                const Vec3 apart = (props[a].lo + props[a].hi - props[b].lo - props[b].hi) * 0.5f;
                const float width = std::min(props[a].width(), props[b].width());
                EXPECT_GT(std::hypot(apart.x, apart.z), 0.1f * width)
                    << props[a].name << " and " << props[b].name << " stand in one place";
            }
        }
    }
}

}  // namespace
}  // namespace velmar
