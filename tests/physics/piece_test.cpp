// Pieces that come off a car: a child object given a convex mesh collider and its own
// body at run time, reparented keeping its world pose and pushed away in the same call.
#include <gtest/gtest.h>

#include "physics/physics_test_util.h"
#include "platform/app/log.h"
#include "platform/render/mesh_filter.h"

namespace velmar {
namespace {

using namespace phystest;

MeshShape boxShape(Vec3 size) {
    MeshShape s;
    s.shape = "box";
    s.size = size;
    return s;
}

TEST(PieceTest, PieceGivenColliderAndBodyAtRunTimeFliesOff) {
    World world;
    physics(world).setGravity(Vec3(0));
    GameObject* car = box(world, "Car", {0, 0, 0}, {2, 1, 4}, 1200);
    GameObject* piece = world.createObject("Bumper", car);
    piece->transform().setLocalPosition({0, 0, 2.2f});
    piece->transform().setLocalEulerAngles({0, 90, 0});
    piece->addComponent<MeshFilter>()->setShape(boxShape({0.3f, 0.3f, 2}));
    steps(world, 3);
    Vec3 start = piece->transform().position();

    // All in one call, as the damage code does it.
    piece->addComponent<MeshCollider>()->setConvex(true);
    auto* rb = piece->addComponent<Rigidbody>();
    piece->setParent(nullptr, true);
    rb->addForce({700, 0, 0});
    steps(world, 1);
    EXPECT_NEAR(rb->velocity().x, 14, 0.01f);
    steps(world, 20);
    Vec3 p = piece->transform().position();
    EXPECT_NEAR(p.x - start.x, 14 * 21 * 0.02f, 0.1f);
    EXPECT_NEAR(p.z, start.z, 0.01f);
    EXPECT_LT(glm::length(car->getComponent<Rigidbody>()->velocity()), 0.01f);
}

TEST(PieceTest, MeshColliderFollowsItsMeshAndScale) {
    World world;
    ground(world);
    GameObject* rock = world.createObject("Rock");
    rock->transform().setPosition({0, 3, 0});
    auto* filter = rock->addComponent<MeshFilter>();
    filter->setShape(boxShape({1, 1, 1}));
    rock->addComponent<MeshCollider>()->setConvex(true);
    rock->addComponent<Rigidbody>();
    steps(world, 120);
    EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);
    filter->setShape(boxShape({1, 3, 1}));  // the mesh grew: the hull follows
    steps(world, 120);
    EXPECT_NEAR(rock->transform().position().y, 1.5f, 0.05f);
    rock->transform().setLocalScale({1, 0.5f, 1});
    steps(world, 120);
    EXPECT_NEAR(rock->transform().position().y, 0.75f, 0.05f);
}

// Edits of the drawn mesh (a car body's dents) leave the hull as the shape describes it:
// no rebuild per dent, and a dented body does not shrink away from what it touches.
TEST(PieceTest, MeshColliderKeepsItsShapeWhenTheDrawnMeshIsEdited) {
    World world;
    ground(world);
    GameObject* rock = world.createObject("Rock");
    rock->transform().setPosition({0, 3, 0});
    auto* filter = rock->addComponent<MeshFilter>();
    filter->setShape(boxShape({1, 1, 1}));
    rock->addComponent<MeshCollider>()->setConvex(true);
    rock->addComponent<Rigidbody>();
    steps(world, 120);
    for (Vec3& v : filter->editableMesh().vertices) v.y *= 3;
    filter->touch();
    steps(world, 120);
    EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(filter->mesh().boundsMax().y, 1.5f, 1e-4f);  // drawn as edited
}

TEST(PieceTest, NonConvexMeshIsStaticSceneryAndMissingMeshIsReported) {
    World world;
    GameObject* ramp = world.createObject("Ramp");
    MeshShape shape;
    shape.shape = "ramp";
    shape.size = {4, 2, 4};
    ramp->addComponent<MeshFilter>()->setShape(shape);
    ramp->addComponent<MeshCollider>();
    steps(world, 1);
    // The wedge rises from y = 0 at -Z to y = 2 at +Z: a ray down at z = 1 meets it at 1.5.
    auto hit = physics(world).raycast({0, 5, 1}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.5f, 0.01f);

    log::Capture log;
    GameObject* bare = world.createObject("Bare");
    bare->addComponent<MeshCollider>();
    steps(world, 2);
    EXPECT_EQ(log.count("has no mesh"), 1);
}

}  // namespace
}  // namespace velmar
