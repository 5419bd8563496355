// Colliders: the shapes physics uses. A collider belongs to the nearest rigid body on
// its object or above it; with none it is static scenery (moved only when the game moves
// its transform). A trigger collider reports entry and exit instead of colliding.
//   BoxCollider   "BoxCollider":  {"size": [x, y, z], "center": [x, y, z], "isTrigger": false}
//   SphereCollider "SphereCollider": {"radius": r, "center": [...]}
//   MeshCollider  "MeshCollider": {"convex": true} - the convex hull of the object's
//                 MeshFilter mesh (a non-convex mesh collider is static scenery only);
//                 built from the mesh as its shape describes it, so edits such as a
//                 car body's dents never rebuild it
// Sizes are in the object's local space and scale with it. Disabling a collider takes it
// out of the simulation; so does deactivating its object.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"

namespace velmar {

class Rigidbody;

class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    Vec3 center() const { return center_; }
    Rigidbody* attachedRigidbody() const;  // nearest self-or-ancestor body, or null

    struct Impl;  // the physics engine's side; defined inside the physics module only
    Impl* impl() const { return impl_.get(); }

protected:
    void onAttach() override;  // joins the world's physics
    void onEnable() override;
    void onDisable() override;
    void shapeChanged();  // a size or the mesh changed: rebuild before the next step

    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};

private:
    std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {  // registered as "BoxCollider"
public:
    static void reflect(TypeBuilder<BoxCollider>& t);  // size, center, isTrigger
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {  // registered as "SphereCollider"
public:
    static void reflect(TypeBuilder<SphereCollider>& t);  // radius, center, isTrigger
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    float radius_ = 0.5f;
};

class MeshCollider : public Collider {  // registered as "MeshCollider"
public:
    static void reflect(TypeBuilder<MeshCollider>& t);  // convex, isTrigger
    bool convex() const { return convex_; }
    void setConvex(bool on);

private:
    bool convex_ = false;
};

}  // namespace velmar
