// Breakable panels: a strong hinge after the first hit, a weak one after later hits,
// and debris once physics tears the hinge.
#include <gtest/gtest.h>

#include "crash/crash_world.h"
#include "crash/mode_fakes.h"
#include "platform/physics/hinge_joint.h"
#include "state/global_values.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

using namespace crashtest;

// Builds a fresh world with one car for each case. The global values are shared by all tests, so
// they are reset first; the mode is set after that, or the reset would undo it, and before the
// world is built.
struct PanelScene {
    explicit PanelScene(bool withFreeMode) {
        resetGlobalValues();
        GlobalValues::selectedMode = GameModes::Free;
        SceneOptions options;
        options.withManager = false;
        options.carCount = 1;
        s = std::make_unique<CrashWorld>(options);
        if (withFreeMode) {
            freeMode = s->world.createObject("FreeMode")->addComponent<FakeFreeMode>();
            // The fake manager has to know the car's root, since the panel comes off the list of
            // the free-mode car.
            freeMode->car = s->car().root;
        }
        s->frames(2);
    }
    // Pulls the panel sideways as a hard crash would, for `steps` physics steps.
    void yank(CarPart& panel, float force, int frames) {
        for (int i = 0; i < frames; ++i) {
            // Looked up anew in each frame. A panel without a body gets no force, but the frames
            // still run.
            if (auto* body = panel.gameObject().getComponent<velmar::Rigidbody>()) {
                body->addForce({force, 0, 0});
            }
            s->frames(1);
        }
    }
    // Owns the world and so everything in it; freeMode only points into it and stays null when no
    // manager was asked for.
    std::unique_ptr<CrashWorld> s;
    FakeFreeMode* freeMode = nullptr;
};

TEST(CarPartTest, FirstHitHingesThePanelStronglyWithinItsLimits) {
    PanelScene scene(false);
    CarPart& door = *scene.s->car().panels[0];
    door.OnHit();
    // The first hit clears this flag; the hits that follow weaken the hinge.
    EXPECT_FALSE(door.isFirstHit);
    velmar::HingeJoint* hinge = door.hJoint.get();
    ASSERT_NE(hinge, nullptr);
    // The stored handle and the component on the panel must be one and the same joint, not two.
    EXPECT_EQ(hinge, door.gameObject().getComponent<velmar::HingeJoint>());
    EXPECT_NE(door.gameObject().getComponent<velmar::Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(hinge->breakForce(), 1000000);
    EXPECT_FLOAT_EQ(hinge->breakTorque(), 1000000);
    EXPECT_EQ(hinge->connectedBody(), scene.s->car().body);
    EXPECT_EQ(hinge->axis(), Vec3(0, 1, 0));
    EXPECT_TRUE(hinge->useLimits());
    EXPECT_FLOAT_EQ(hinge->limits().min, -60);
    EXPECT_FLOAT_EQ(hinge->limits().max, 0);

    // The same pull tears the weakened hinge in the last test. Here the force of 20000 stays far
    // below the limit of 1000000.
    scene.yank(door, 20000, 10);
    EXPECT_FALSE(hinge->broken()) << "a loosened panel holds under a hard hit";
    EXPECT_NE(door.gameObject().parent(), nullptr);
}

TEST(CarPartTest, LaterHitsWeakenTheHingeByTheFreeModeCar) {
    for (auto [activeCar, strength] : {std::pair{0, 200.0f}, std::pair{4, 1000.0f}}) {
        SCOPED_TRACE(activeCar);
        PanelScene scene(false);
        // Must follow the scene, whose constructor resets the global values, and precede the hits,
        // which read it.
        GlobalValues::activeCar = activeCar;
        CarPart& door = *scene.s->car().panels[0];
        door.OnHit();
        door.OnHit();
        ASSERT_TRUE(door.hJoint);
        EXPECT_FLOAT_EQ(door.hJoint->breakForce(), strength);
        EXPECT_FLOAT_EQ(door.hJoint->breakTorque(), strength);
        EXPECT_FLOAT_EQ(door.hJoint->limits().min, -60) << "limits set again on every hit";
    }
}

TEST(CarPartTest, BrokenHingeLeavesThePanelAsDebrisAndOffTheFreeModeCarsList) {
    for (bool withFreeMode : {true, false}) {
        SCOPED_TRACE(withFreeMode ? "free-mode manager" : "no free-mode manager");
        PanelScene scene(withFreeMode);
        Player& player = *scene.s->car().player;
        CarPart& door = *scene.s->car().panels[0];
        GameObject& panel = door.gameObject();
        GameObject* skin = panel.child(0);
        door.OnHit();
        // The second hit is needed: after one hit the hinge would withstand the pull that follows.
        door.OnHit();
        scene.yank(door, 20000, 10);
        // Either form counts as torn: the handle is already empty, or the joint is still there and
        // reports itself broken.
        ASSERT_TRUE(!door.hJoint || door.hJoint->broken()) << "the weak hinge tore";
        EXPECT_EQ(panel.parent(), nullptr);
        auto* collider = skin->getComponent<velmar::MeshCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->convex());
        EXPECT_EQ(skin->layer(), 0);
        bool listed = false;
        // Compares addresses, so it looks for this very panel and not for one like it.
        for (const auto& h : player.bodyPartsList) listed |= h.get() == &panel;
        EXPECT_EQ(listed, !withFreeMode);
        // The car starts with two panels. The torn one leaves the list only when a free-mode
        // manager is present; without one both stay listed, though the panel is detached either
        // way.
        EXPECT_EQ(player.bodyPartsList.size(), withFreeMode ? 1u : 2u);

        door.OnHit();  // a torn-off panel hit again stays where it lies
        scene.s->frames(3);
        EXPECT_EQ(panel.parent(), nullptr);
        // The extra hit must not give the loose panel a new working hinge, which would tie it to
        // the car again.
        EXPECT_TRUE(!door.hJoint || door.hJoint->broken());
    }
}

}  // namespace
}  // namespace VelmarGame
