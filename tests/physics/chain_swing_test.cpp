// A strand of hinged links, as a chain curtain hangs them: knocked hard, it swings
// down to rest under its angular drag and is never handed energy by its joints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "physics/physics_test_util.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_components.h"

namespace velmar {
namespace {

using namespace phystest;

constexpr float kMass = 3;
constexpr Vec3 kLinkSize{0.14f, 0.35f, 0.14f};
constexpr float kGravity = 9.81f;

// Four links hung one below the other from the world, each turning about X through
// its top, the lowest at y = 0.475.
std::vector<Rigidbody*> strand(World& world, float angularDrag) {
    std::vector<Rigidbody*> links;
    Rigidbody* above = nullptr;
    for (int i = 0; i < 4; ++i) {
        GameObject* o = world.createObject("Link" + std::to_string(i));
        o->transform().setPosition({0, 1.525f - kLinkSize.y * static_cast<float>(i), 0});
        o->addComponent<BoxCollider>()->setSize(kLinkSize);
        auto* body = o->addComponent<Rigidbody>();
        body->setMass(kMass);
        body->setAngularDrag(angularDrag);
        auto* hinge = o->addComponent<HingeJoint>();
        hinge->setAxis({1, 0, 0});
        hinge->setAnchor({0, kLinkSize.y / 2, 0});
        hinge->setConnectedBody(above);
        above = body;
        links.push_back(body);
    }
    return links;
}

// Kinetic and potential energy of the links (a box's inertia about its own axes).
double energy(const std::vector<Rigidbody*>& links) {
    const Vec3 s = kLinkSize * kLinkSize;
    const Vec3 inertia = kMass / 12.0f * Vec3(s.y + s.z, s.x + s.z, s.x + s.y);
    double total = 0;
    for (const Rigidbody* b : links) {
        const Transform& t = b->gameObject().transform();
        Vec3 v = b->velocity();
        Vec3 w = glm::inverse(t.rotation()) * b->angularVelocity();  // in the box's axes
        total += 0.5 * kMass * glm::dot(v, v) + 0.5 * glm::dot(inertia * w, w) +
                 kMass * kGravity * t.position().y;
    }
    return total;
}

float fastestTurn(const std::vector<Rigidbody*>& links) {
    float fastest = 0;
    for (const Rigidbody* b : links) fastest = std::max(fastest, glm::length(b->angularVelocity()));
    return fastest;
}

TEST(ChainSwingTest, AKnockedStrandComesToRestAndNeverGainsEnergy) {
    World world;
    loadLayers(world);
    ground(world);
    std::vector<Rigidbody*> links = strand(world, 0.5f);
    steps(world, 5);
    const double resting = energy(links);
    // A car's blow on the lowest link: 8 m/s along the road, 3 m/s sideways.
    links.back()->setVelocity({3, 0, 8});
    steps(world, 1);
    const double knocked = energy(links) - resting;
    ASSERT_GT(knocked, 20) << "the blow set the strand swinging";

    double last = energy(links);
    double atThree = 0;
    for (int step = 1; step <= 10 * 50; ++step) {  // ten seconds
        steps(world, 1);
        double now = energy(links);
        // Its joints may hold it, never push it: no step adds more than a sliver.
        ASSERT_LE(now, last + 0.002 * knocked) << "step " << step;
        last = now;
        if (step == 3 * 50) atThree = now - resting;
    }
    EXPECT_LT(atThree, 0.25 * knocked) << "most of the swing is gone within three seconds";
    EXPECT_LT(last - resting, 0.005 * knocked) << "at rest after ten seconds";
    EXPECT_LT(fastestTurn(links), 0.05f);
}

// Angular drag slows a hinged body's swing, not only its spin: with more of it the
// strand settles sooner, at the rate the drag says.
TEST(ChainSwingTest, AngularDragDecidesHowSoonTheSwingDies) {
    std::vector<double> left;
    for (float drag : {0.0f, 0.5f, 2.0f}) {
        World world;
        loadLayers(world);
        std::vector<Rigidbody*> links = strand(world, drag);
        steps(world, 5);
        const double resting = energy(links);
        links.back()->setVelocity({0, 0, 8});
        steps(world, 1);
        const double knocked = energy(links) - resting;
        steps(world, 4 * 50);
        left.push_back((energy(links) - resting) / knocked);
    }
    EXPECT_GT(left[0], 4 * left[1]) << "drag, not the joints, takes the swing";
    EXPECT_LT(left[1], 0.2);
    EXPECT_LT(left[2], 0.02);
}

}  // namespace
}  // namespace velmar
