// Helpers shared by the physics tests.
#include "physics/physics_test_util.h"

#include <gtest/gtest.h>

namespace velmar::phystest {

namespace {
std::string nameOf(const Collider& c) {
    // The name is returned by value, so what the recorder stores stays readable after the collider
    // is gone.
    return c.gameObject().name();
}
}  // namespace

void Recorder::onCollisionEnter(const Collision& c) {
    // A collision without a game object is recorded under an empty name and not skipped, so the
    // number of hits still matches the number of reports.
    hits.push_back(Heard{c.gameObject ? c.gameObject->name() : "", c.relativeSpeed, c.normal});
    // The callback runs after the hit is stored, so it can already find this report at the end of
    // hits. Calling an empty std::function would throw, hence the test.
    if (onHit) onHit(c);
}

void Recorder::onTriggerEnter(Collider& other) {
    enters.push_back(nameOf(other));
    if (onEnter) onEnter(other);
}

void Recorder::onTriggerExit(Collider& other) {
    exits.push_back(nameOf(other));
}

void loadLayers(World& world) {
    auto error = world.layers().load(std::string(VELMAR_CONTENT_DIR) + "/layers.json");
    // A fatal assertion leaves this function alone, so a calling test carries on after a failed
    // load.
    ASSERT_FALSE(error) << *error;
}

GameObject* ground(World& world, int layer) {
    GameObject* g = world.createObject("Ground");
    g->setLayer(layer);
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->setSize({100, 1, 100});
    return g;
}

GameObject* box(World& world, const std::string& name, Vec3 position, Vec3 size, float mass,
                GameObject* parent) {
    GameObject* o = world.createObject(name, parent);
    o->transform().setPosition(position);
    o->addComponent<BoxCollider>()->setSize(size);
    o->addComponent<Rigidbody>()->setMass(mass);
    return o;
}

void steps(World& world, int count) {
    for (int i = 0; i < count; ++i) physics(world).step();
}

PhysicsWorld& physics(World& world) {
    return PhysicsWorld::of(world);
}

}  // namespace velmar::phystest
