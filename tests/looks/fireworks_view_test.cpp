// The fireworks of a won level as the player sees them: from the win to the end of the
// show, the sparks of the bursts are drawn inside the view of the camera on top at the
// game's own screen shape, not above it or behind the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "looks/crash_scene.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace velmar {
namespace {

constexpr int kLevels = 10;
constexpr double kRouteLimit = 30;  // every win route finishes well before
constexpr double kShow = 6;         // seconds of the show watched after the win

bool isFirework(ObjectId effect) {
    const auto* component = dynamic_cast<const Component*>(resolveObject(effect));
    return component && component->gameObject().path().find("/Fireworks/") != std::string::npos;
}

// Whether a world point is drawn inside the camera's view on a 16:9 screen.
bool inView(const CameraView& camera, Vec3 point) {
    const Mat4 projection = glm::perspectiveLH(glm::radians(camera.fieldOfView), 16.0f / 9.0f,
                                               camera.nearClip, camera.farClip);
    const Vec4 clip = projection * camera.view * Vec4(point, 1);
    return clip.w > 0 && std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w;
}

TEST(FireworksView, TheShowOfAWonLevelIsInView) {
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        test::CrashScene scene(level, "win");
        ASSERT_TRUE(scene.loaded());
        // The finish slows the game down (before the start it is held still).
        auto slowed = [&] {
            const float scale = scene.world().time().timeScale();
            return scale > 0 && scale < 1;
        };
        while (!slowed() && scene.seconds() < kRouteLimit) scene.frame();
        ASSERT_TRUE(slowed()) << "the win route did not finish";

        std::size_t sparks = 0, seen = 0;
        const double end = scene.seconds() + kShow;
        while (scene.seconds() < end) {
            scene.frame();
            const RenderFrame& frame = scene.drawn();
            if (frame.cameras.empty()) continue;
            const CameraView& camera = frame.cameras.back();  // drawn over the others
            for (const ParticleBatch& batch : frame.particles) {
                if (!isFirework(batch.effect)) continue;
                for (const ParticleVertex& p : batch.particles) {
                    ++sparks;
                    seen += inView(camera, p.position);
                }
            }
        }
        EXPECT_GT(sparks, 1000u) << "no show after the win";
        EXPECT_GE(seen, sparks * 9 / 10) << seen << " of " << sparks << " sparks in view";
    }
}

}  // namespace
}  // namespace velmar
