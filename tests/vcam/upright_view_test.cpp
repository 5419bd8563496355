// Cameras on an upright window: the view widens to see across the width what a window of
// the reference shape sees, over the angle a shot or someone else gives the camera, and
// the camera gets its own angle back on a wide window or when the view is switched off.
#include "platform/vcam/upright_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"
#include "platform/vcam/camera_brain.h"
#include "platform/vcam/virtual_camera.h"

namespace velmar {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kUpright = 720.0f / 1600;

// The angle seen across the width of a window of `aspect` with vertical angle `fov`.
float acrossWidth(float fov, float aspect) {
    return glm::degrees(2 * std::atan(std::tan(glm::radians(fov) * 0.5f) * aspect));
}

TEST(UprightView, TheWidthSeenOnANarrowWindowIsTheReferenceWindows) {
    struct Case {
        float fov, aspect, reference;
    };
    for (const Case c : {Case{40, kUpright, 1}, Case{40, 720.0f / 1280, 1.3f}, Case{60, 0.5f, 1},
                         Case{25, 0.9f, 1}}) {
        const float upright = uprightFieldOfView(c.fov, c.aspect, c.reference);
        EXPECT_GT(upright, c.fov);
        EXPECT_NEAR(acrossWidth(upright, c.aspect), acrossWidth(c.fov, c.reference), 1e-3f)
            << c.fov << " at " << c.aspect;
    }
    // Windows at least as wide as the reference keep the camera's own angle, and a
    // window with no area is left alone.
    for (float aspect : {16.0f / 9, 4.0f / 3, 1.0f, 0.0f}) {
        EXPECT_EQ(uprightFieldOfView(40, aspect, 1), 40) << aspect;
    }
    // An angle that would pass what a projection takes stops there.
    EXPECT_EQ(uprightFieldOfView(178, 0.05f, 1), Camera::kMaxFieldOfView);
}

class UprightViewTest : public ::testing::Test {
protected:
    World world;
    GameObject* object = world.createObject("Main Camera");
    Camera* camera = object->addComponent<Camera>();

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    void screen(Vec2 size) { world.extension<UiSystem>().setScreenSize(size); }
};

TEST_F(UprightViewTest, FollowsTheAngleItIsGivenAndGivesItBack) {
    camera->setFieldOfView(40);
    UprightView* view = object->addComponent<UprightView>();

    screen({720, 1600});
    frames(3);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), uprightFieldOfView(40, kUpright, 1)) << "widened once";

    camera->setFieldOfView(50);  // a tween or a scene zooms out
    frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), uprightFieldOfView(50, kUpright, 1));

    screen({1280, 720});
    frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);

    screen({720, 1280});
    frames(1);
    view->setEnabled(false);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50) << "its own angle back";
    frames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);
}

// The brain sets its shot's angle every frame; the view widens that angle after it, so
// the frame is drawn with the widened one and it never widens twice.
TEST_F(UprightViewTest, WidensTheAngleOfTheShotTheBrainShows) {
    object->addComponent<CameraBrain>()->setDefaultBlend(0);
    UprightView* view = object->addComponent<UprightView>();
    view->referenceAspect = 1.2f;
    VirtualCamera* shot = world.createObject("Shot")->addComponent<VirtualCamera>();
    shot->setFieldOfView(35);

    screen({720, 1600});
    frames(4);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), uprightFieldOfView(35, kUpright, 1.2f));
    shot->setFieldOfView(45);
    frames(2);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), uprightFieldOfView(45, kUpright, 1.2f));
}

}  // namespace
}  // namespace velmar
