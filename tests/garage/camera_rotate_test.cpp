// The orbiting camera: the idle turn, one finger (or the mouse) dragging, a finger held
// still, two fingers, and the orbit itself (about the car's point, by the spin each frame).
#include <gtest/gtest.h>

#include <cmath>

#include "garage/camera_rotate.h"
#include "garage/garage_fixture.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace VelmarGame {
namespace {

using namespace garagetest;
using velmar::Vec3;

struct Orbit {
    CameraRotate* rotate = nullptr;
    velmar::GameObject* root = nullptr;
    velmar::GameObject* camera = nullptr;
};

Orbit openOrbit(GarageWorld& w) {
    auto scope = w.build();
    Orbit o;
    o.root = w.object("Turntable");
    o.root->transform().setPosition({2, 0, -1});
    o.camera = w.object("Camera");
    o.camera->transform().setPosition({2 + 6, 2.5f, -1});
    o.camera->transform().lookAt({2, 0.5f, -1});
    o.rotate = o.camera->addComponent<CameraRotate>();
    o.rotate->vehicleRoot = o.root;
    return o;
}

// The camera's bearing around the root, degrees (about +Y, counter-clockwise from above).
float bearing(const Orbit& o) {
    Vec3 d = o.camera->transform().position() - o.root->transform().position();
    return static_cast<float>(std::atan2(-d.z, d.x) * 180 / M_PI);
}

// Runs a frame and returns the spin it applied.
float frame(GarageWorld& w, const Orbit& o) {
    w.frames(1);
    return o.rotate->x;
}

TEST(CameraRotateOrbit, IdlesIntoATenthOfADegreeAFrameAroundTheCarKeepingItsDistance) {
    GarageWorld w;
    Orbit o = openOrbit(w);
    const Vec3 start = o.camera->transform().position();
    float turned = 0;
    for (int i = 0; i < 240; ++i) turned += frame(w, o);
    EXPECT_NEAR(o.rotate->x, 0.1f, 0.002f);
    // Rotated about the root by exactly the spins applied, height and distance kept.
    Vec3 expected = velmar::quatAngleAxis(turned, velmar::kUp) * (start - Vec3(2, 0, -1));
    Vec3 at = o.camera->transform().position() - Vec3(2, 0, -1);
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    EXPECT_NEAR(bearing(o), turned, 1e-2f);
    // Still looking at the car: its forward points at the root's height line.
    Vec3 forward = o.camera->transform().rotation() * velmar::kForward;
    Vec3 toRoot = glm::normalize(Vec3(2, 0.5f, -1) - o.camera->transform().position());
    EXPECT_GT(glm::dot(forward, toRoot), 0.999f);
}

TEST(CameraRotateOrbit, OneFingerDragsTheSpinAHeldFingerKeepsItTwoFingersIdle) {
    GarageWorld w;
    Orbit o = openOrbit(w);
    velmar::Input& in = velmar::input();
    w.frames(1);
    in.touchBegan({600, 300}, 0);
    w.frames(1);
    // A fast drag to the right: clamped to 2 pixels, times 5, eased in.
    float last = o.rotate->x;
    for (int i = 0; i < 60; ++i) {
        in.touchMoved({30, 0}, 0);
        float x = frame(w, o);
        EXPECT_GT(x, last - 1e-6f) << "rising towards the drag's spin";
        last = x;
    }
    EXPECT_NEAR(o.rotate->x, 10.0f, 0.5f);
    // The finger rests: the spin stays what it was.
    const float held = o.rotate->x;
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(frame(w, o), held);
    // A slow drag to the left counts as it is: -1 pixel a frame aims at -5.
    for (int i = 0; i < 120; ++i) {
        in.touchMoved({-1, 0}, 0);
        frame(w, o);
    }
    EXPECT_NEAR(o.rotate->x, -5.0f, 0.1f);
    // A second finger: as if nobody touched, easing back to the idle turn.
    in.touchBegan({200, 300}, 1);
    for (int i = 0; i < 240; ++i) {
        in.touchMoved({30, 0}, 0);
        in.touchMoved({30, 0}, 1);
        frame(w, o);
    }
    EXPECT_NEAR(o.rotate->x, 0.1f, 0.05f);
    in.touchEnded(0);
    in.touchEnded(1);
    w.frames(2);
}

TEST(CameraRotateOrbit, AMouseDraggedWithItsButtonHeldIsTheFingerAndIdleCanBeOff) {
    GarageWorld w;
    Orbit o = openOrbit(w);
    o.rotate->IsRotate = false;
    velmar::Input& in = velmar::input();
    w.frames(1);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(frame(w, o), 0.0f) << "no idle turn";
    in.pointerPress({500, 300});
    w.frames(1);
    EXPECT_EQ(o.rotate->x, 0.0f) << "a press alone does not spin";
    float x = 500;
    for (int i = 0; i < 90; ++i) {
        x -= 4;
        in.pointerMove({x, 300});
        frame(w, o);
    }
    EXPECT_NEAR(o.rotate->x, -10.0f, 0.5f);
    in.pointerRelease({x, 300});
    w.frames(1);
    // Let go: without the idle turn the spin carries on as it was.
    const float kept = o.rotate->x;
    for (int i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(frame(w, o), kept);
    // Without the mouse the idle turn would ease it; the bearing kept moving meanwhile.
    EXPECT_NE(bearing(o), 0.0f);
}

TEST(CameraRotateOrbit, TheFirstCameraCreatedIsTheInstanceWhileItLives) {
    GarageWorld w;
    CameraRotate::instance.reset();
    Orbit first = openOrbit(w);
    Orbit second = openOrbit(w);
    EXPECT_EQ(CameraRotate::instance.get(), first.rotate);
    EXPECT_NE(second.rotate, first.rotate);
    w.world.destroy(first.camera);
    w.frames(1);
    EXPECT_EQ(CameraRotate::instance.get(), nullptr);
    Orbit third = openOrbit(w);
    EXPECT_EQ(CameraRotate::instance.get(), third.rotate);
}

}  // namespace
}  // namespace VelmarGame
