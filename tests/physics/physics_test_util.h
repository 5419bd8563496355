// Small worlds for the physics tests: ground, boxes, a receiver that writes down what
// physics tells it, and a way to run steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace velmar::phystest {

// What a receiver heard, by name (the pointers of a report live for the call only).
struct Heard {
    std::string other;
    float speed = 0;
    Vec3 normal{0};
};

class Recorder : public Behaviour, public ContactReceiver {
public:
    std::vector<Heard> hits;
    std::vector<std::string> enters;
    std::vector<std::string> exits;
    std::vector<float> breaks;
    std::function<void(const Collision&)> onHit;  // runs inside the report
    std::function<void(Collider&)> onEnter;

    void onCollisionEnter(const Collision& c) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onJointBreak(float force) override { breaks.push_back(force); }
};

void loadLayers(World& world);                    // the game's layer table
GameObject* ground(World& world, int layer = 0);  // a 100 x 1 x 100 static box, top at y = 0
// A dynamic box of `size` with a body of `mass` at `position`.
GameObject* box(World& world, const std::string& name, Vec3 position, Vec3 size = Vec3(1),
                float mass = 1, GameObject* parent = nullptr);
void steps(World& world, int count);
PhysicsWorld& physics(World& world);

}  // namespace velmar::phystest
