// Virtual cameras and the camera brain: which shot is live, blends (eased, ending on
// the shot, tracking it, cut at 0, game or real time), lookAt and field of view.
#include "platform/vcam/camera_brain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/vcam/virtual_camera.h"

namespace velmar {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q are the same one).
void expectSameRotation(Quat actual, Quat expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

class CameraBrainTest : public ::testing::Test {
protected:
    World world;
    GameObject* cameraObject = world.createObject("MainCamera");
    Camera* camera = cameraObject->addComponent<Camera>();
    CameraBrain* brain = cameraObject->addComponent<CameraBrain>();

    // A shot at `position` facing `yaw` degrees, made inactive: tests activate it.
    VirtualCamera* shot(const std::string& name, Vec3 position, float yaw = 0) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(position);
        o->transform().setRotation(quatFromEuler({0, yaw, 0}));
        VirtualCamera* v = o->addComponent<VirtualCamera>();
        o->setActive(false);
        return v;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    Transform& view() { return cameraObject->transform(); }
};

TEST_F(CameraBrainTest, MostRecentlyActivatedLiveShotIsShown) {
    VirtualCamera* a = shot("A", {0, 2, 0});
    VirtualCamera* b = shot("B", {10, 2, 0});
    brain->setDefaultBlend(0);  // cuts, so the pose tells which shot is shown
    struct Step {
        std::string action;
        VirtualCamera* expected;
    };
    const std::vector<Step> script = {
        {"activate A", a},   {"activate B", b},      {"deactivate B", a},
        {"activate B", b},   {"deactivate A", b},  // not the one shown: nothing changes
        {"activate A", a},                         // activated again: back on top
        {"deactivate A", b}, {"disable B", nullptr},
    };
    for (const Step& s : script) {
        SCOPED_TRACE(s.action);
        VirtualCamera* target = s.action.back() == 'A' ? a : b;
        if (s.action.starts_with("activate")) target->gameObject().setActive(true);
        if (s.action.starts_with("deactivate")) target->gameObject().setActive(false);
        if (s.action.starts_with("disable")) target->setEnabled(false);
        frames(1);
        EXPECT_EQ(brain->shot(), s.expected);
        if (s.expected) {
            EXPECT_EQ(view().position(), s.expected->transform().position());
        }
    }

    // No live shot: the camera is left wherever the game puts it.
    view().setPosition({-5, 1, 3});
    frames(3);
    EXPECT_EQ(view().position(), Vec3(-5, 1, 3));
}

TEST_F(CameraBrainTest, BlendIsEasedTracksTheShotAndEndsOnIt) {
    VirtualCamera* a = shot("A", {0, 0, 0}, 0);
    VirtualCamera* b = shot("B", {10, 0, 0}, 90);
    a->gameObject().setActive(true);
    frames(1);  // the first shot is cut to
    EXPECT_EQ(view().position(), Vec3(0, 0, 0));

    b->gameObject().setActive(true);
    frames(15);  // a quarter of the default second
    const float quarter = view().position().x;
    EXPECT_GT(quarter, 0.5f);
    EXPECT_LT(quarter, 2.0f);  // eased in: well short of a linear 2.5
    EXPECT_TRUE(brain->isBlending());

    frames(15);  // halfway: the curve is symmetric
    expectNear(view().position(), {5, 0, 0}, 1e-3f);
    expectSameRotation(view().rotation(), quatFromEuler({0, 45, 0}));

    b->transform().setPosition({20, 0, 4});  // the shot moves on mid-blend
    frames(29);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_GT(glm::length(view().position() - Vec3(20, 0, 4)), 1e-3f);
    frames(1);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(view().position(), Vec3(20, 0, 4));  // exactly on the shot
    expectSameRotation(view().rotation(), b->transform().rotation());

    b->transform().setPosition({21, 0, 4});  // and follows it from then on
    frames(1);
    EXPECT_EQ(view().position(), Vec3(21, 0, 4));
}

TEST_F(CameraBrainTest, BlendTimeComesFromTheShotOrTheBrainAndZeroCuts) {
    struct Case {
        float brainDefault;
        float shotOverride;
        int framesToLand;  // 1: a cut
    };
    const Case cases[] = {{1, -1, 60}, {1, 0.5f, 30}, {2, -1, 120}, {0, -1, 1}, {2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.brainDefault) + " " + std::to_string(c.shotOverride));
        World w;
        GameObject* cam = w.createObject("MainCamera");
        CameraBrain* br = cam->addComponent<CameraBrain>();
        br->setDefaultBlend(c.brainDefault);
        VirtualCamera* from = w.createObject("From")->addComponent<VirtualCamera>();
        w.runFrame(kFrame);
        GameObject* toObject = w.createObject("To");
        toObject->transform().setPosition({0, 0, 8});
        toObject->addComponent<VirtualCamera>()->setBlendInTime(c.shotOverride);
        (void)from;
        for (int i = 1; i < c.framesToLand; ++i) w.runFrame(kFrame);
        if (c.framesToLand > 1) {
            EXPECT_LT(cam->transform().position().z, 8);
        }
        w.runFrame(kFrame);
        EXPECT_EQ(cam->transform().position(), Vec3(0, 0, 8));
        EXPECT_FALSE(br->isBlending());
    }
}

TEST_F(CameraBrainTest, BlendsRunOnGameTimeUnlessTheyIgnoreTheTimeScale) {
    struct Case {
        float timeScale;
        bool ignoreTimeScale;
        bool landsInOneRealSecond;
    };
    const Case cases[] = {{0, false, false},
                          {0.1f, false, false},
                          {0, true, true},
                          {0.1f, true, true},
                          {1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeScale) + (c.ignoreTimeScale ? " real" : " game"));
        World w;
        GameObject* cam = w.createObject("MainCamera");
        cam->addComponent<CameraBrain>()->setIgnoreTimeScale(c.ignoreTimeScale);
        w.createObject("From")->addComponent<VirtualCamera>();
        w.runFrame(kFrame);
        w.time().setScale(c.timeScale);
        GameObject* to = w.createObject("To");
        to->transform().setPosition({0, 0, 8});
        to->addComponent<VirtualCamera>();
        for (int i = 0; i < 60; ++i) w.runFrame(kFrame);
        const float z = cam->transform().position().z;
        if (c.landsInOneRealSecond) {
            EXPECT_EQ(z, 8);
        } else {
            EXPECT_LT(z, 8 * 0.1f);  // at most a tenth of the time has passed
        }
    }
}

TEST_F(CameraBrainTest, LookAtFacesTheTargetAsItMoves) {
    GameObject* car = world.createObject("Car");
    car->transform().setPosition({3, 0, 4});
    VirtualCamera* zone = shot("ZoneCamera", {0, 5, -10});
    zone->gameObject().setActive(true);
    frames(1);
    zone->setLookAt(car);  // set at run time, as the game does for a zone's camera

    for (Vec3 carAt : {Vec3(3, 0, 4), Vec3(-20, 1, -9), Vec3(0, -30, -12)}) {
        SCOPED_TRACE(carAt.x);
        car->transform().setPosition(carAt);
        frames(1);
        Vec3 towards = glm::normalize(carAt - zone->transform().position());
        expectNear(view().forward(), towards);
        EXPECT_NEAR(view().right().y, 0, 1e-4f);  // upright: no roll
        EXPECT_EQ(view().position(), zone->transform().position());
    }

    world.destroy(car);  // a target that is gone: back to the shot's own rotation
    frames(2);
    expectSameRotation(view().rotation(), zone->transform().rotation());
}

TEST_F(CameraBrainTest, ShotFieldOfViewIsBlendedOntoTheCamera) {
    camera->setFieldOfView(60);
    VirtualCamera* wide = shot("Wide", {0, 0, 0});
    VirtualCamera* plain = shot("Plain", {0, 0, 5});
    wide->setFieldOfView(80);
    wide->gameObject().setActive(true);
    frames(1);
    EXPECT_EQ(camera->fieldOfView(), 80);

    plain->gameObject().setActive(true);  // sets none: the camera keeps its own
    frames(60);
    EXPECT_EQ(camera->fieldOfView(), 80);

    wide->setFieldOfView(40);
    wide->gameObject().setActive(false);
    wide->gameObject().setActive(true);
    frames(30);
    EXPECT_NEAR(camera->fieldOfView(), 60, 1e-3f);  // halfway from 80 to 40
    frames(30);
    EXPECT_EQ(camera->fieldOfView(), 40);
}

}  // namespace
}  // namespace velmar
