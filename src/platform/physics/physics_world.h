// PhysicsWorld: the simulation of one World (a world extension, made the first time a
// body, collider or joint appears). Each fixed step of the frame loop it
//   1. brings bodies and colliders in line with the scene: new, removed, enabled,
//      disabled, reparented, moved by the game, layer changes;
//   2. applies drag and the forces asked for since the last step, steps the simulation
//      by 0.02 s of game time (cut into substeps while something moves fast, so nothing
//      passes through anything), and writes poses back to the transforms;
//   3. gathers new contacts, trigger entries and exits and broken joints, then delivers
//      them one at a time (contact_receiver.h).
// Which layers collide comes from the world's layer table (content/layers.json).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace velmar {

class Collider;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;  // valid for the current frame only
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
};

// A contact of a body with something else, as it stands after the last step.
struct BodyContact {
    Collider* other = nullptr;  // valid for the current frame only
    Vec3 point{0};              // world space
    Vec3 normal{0, 1, 0};       // from the other towards the body
    Vec3 relativeVelocity{0};   // of the body's point there against the other's, m/s
};

class PhysicsWorld : public WorldExtension {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    static PhysicsWorld& of(World& world) { return world.extension<PhysicsWorld>(); }

    Vec3 gravity() const;
    void setGravity(Vec3 g);  // default (0, -9.81, 0)

    // The nearest non-trigger collider along the ray on a layer in `layerMask` (bit n =
    // layer n), ignoring `ignore`'s colliders when given.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      std::uint32_t layerMask = 0xffffffffu,
                                      const Rigidbody* ignore = nullptr) const;

    // What the body's colliders touch after the last step, triggers aside: one entry per
    // other collider, its deepest point (a car's body sliding on the road, scraping a
    // wall). Fills `out`, which is cleared first.
    void contactsOf(const Rigidbody& body, std::vector<BodyContact>& out) const;

    void step();  // one fixed step; the frame loop calls it, tests may too

    std::size_t bodyCount() const;      // bodies in the simulation now
    std::size_t colliderCount() const;  // collision objects in the simulation now

    struct Impl;  // the physics engine's side; defined inside the physics module only
    Impl& impl() const { return *impl_; }

private:
    World& world_;
    int hook_ = 0;
    int clockHook_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmar
