// Colliders: the component side and the shapes built from them. A shape carries the
// object's scale in its sizes (Bullet bodies are never scaled), so a scale change
// rebuilds it before the next step.
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_bridge.h"

namespace velmar {

namespace {

constexpr float kMinExtent = 1e-3f;  // a flat box or a point sphere still has some size
constexpr float kHullMargin = 0.01f;

std::unique_ptr<btCollisionShape> boxShape(const BoxCollider& box, Vec3 scale) {
    // The absolute value keeps a mirrored scale from giving negative half extents, and the floor
    // applies per axis: size (2, 0, 4) at scale (1, 1, -0.5) gives half extents (1, 0.001, 1).
    Vec3 half = glm::max(glm::abs(box.size() * scale) * 0.5f, Vec3(kMinExtent));
    auto shape = std::make_unique<btBoxShape>(toBt(half));
    // Bullet's margin lies inside the box; small pieces need a smaller one.
    float smallest = std::min({half.x, half.y, half.z});
    // A half extent of 1 keeps the 0.04 cap, while one of 0.05 gets a margin of 0.025, so the
    // margin never takes up more than half of the thinnest side.
    shape->setMargin(std::min(0.04f, smallest * 0.5f));
    return shape;
}

std::unique_ptr<btCollisionShape> sphereShape(const SphereCollider& sphere, Vec3 scale) {
    Vec3 s = glm::abs(scale);
    // A Bullet sphere has a single radius, so the largest axis decides: radius 0.5 at scale (1,
    // -3, 2) becomes 1.5.
    float r = std::abs(sphere.radius()) * std::max({s.x, s.y, s.z});
    return std::make_unique<btSphereShape>(std::max(r, kMinExtent));
}

}  // namespace

// ---- the Bullet side ----------------------------------------------------------------

Collider::Impl::Impl(Collider& o) : owner(o) {
    sim.collider = this;
}

Collider::Impl::~Impl() {
    if (world) world->removeCollider(*this);
}

bool Collider::Impl::buildShape() {
    shapeDirty = false;
    shape.reset();
    triangles.reset();
    Transform& t = owner.transform();
    builtScale = t.lossyScale();
    if (auto* box = dynamic_cast<BoxCollider*>(&owner)) {
        shape = boxShape(*box, builtScale);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&owner)) {
        shape = sphereShape(*sphere, builtScale);
    } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(&owner)) {
        MeshFilter* filter = meshFilter.get();
        builtConvex = meshCollider->convex();
        // The undented shape: a car body's dents are drawn, they do not reshape its hull.
        builtMeshVersion = filter ? filter->baseVersion() : 0;
        if (!filter || filter->baseMesh().vertices.empty()) {
            if (!warned) {
                log::error("mesh collider on '" + owner.gameObject().path() +
                           "' has no mesh to collide with (it needs a MeshFilter with vertices)");
                warned = true;
            }
            return false;
        }
        const Mesh& mesh = filter->baseMesh();
        Vec3 center = owner.center();
        // Triangles only for scenery: a body or a trigger needs a convex shape.
        bool asTriangles = !builtConvex && place == Place::Alone && !owner.isTrigger() && !body;
        if (!builtConvex && !asTriangles && !warned) {
            log::warn("mesh collider on '" + owner.gameObject().path() +
                      "' is not convex but moves or is a trigger; it collides as its convex hull");
            warned = true;
        }
        if (asTriangles) {
            triangles = std::make_unique<btTriangleMesh>();
            auto vertex = [&](std::size_t i) {
                return toBt((mesh.vertices[i] + center) * builtScale);
            };
            auto at = [&](std::size_t k) -> std::size_t {
                return mesh.indices.empty() ? k : mesh.indices[k];
            };
            std::size_t count = mesh.indices.empty() ? mesh.vertices.size() : mesh.indices.size();
            for (std::size_t i = 0; i + 2 < count; i += 3) {
                if (at(i) >= mesh.vertices.size() || at(i + 1) >= mesh.vertices.size() ||
                    at(i + 2) >= mesh.vertices.size()) {
                    continue;  // a broken index: skip the triangle rather than read past the end
                }
                triangles->addTriangle(vertex(at(i)), vertex(at(i + 1)), vertex(at(i + 2)));
            }
            if (triangles->getNumTriangles() == 0) {
                triangles.reset();
                return false;
            }
            shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
        } else {
            auto hull = std::make_unique<btConvexHullShape>();
            for (Vec3 v : mesh.vertices) hull->addPoint(toBt((v + center) * builtScale), false);
            hull->optimizeConvexHull();
            hull->setMargin(kHullMargin);
            hull->recalcLocalAabb();
            shape = std::move(hull);
        }
    }
    if (!shape) return false;
    shape->setUserPointer(this);
    return true;
}

void Collider::Impl::removeAlone() {
    // Only takes the object out of the simulation; the object itself stays allocated.
    if (inWorld && world && object) world->dynamics.removeCollisionObject(object.get());
    inWorld = false;
}

void Collider::Impl::leave() {
    if (place == Place::InBody && body) {
        std::erase(body->colliders, this);
        body->unbuild();  // its compound points at our shape: rebuilt without it
    } else if (place == Place::Alone && body) {
        std::erase(body->riders, this);
    }
    removeAlone();
    place = Place::Out;
    body = nullptr;
}

// ---- the components -----------------------------------------------------------------

Collider::Collider() : impl_(std::make_unique<Impl>(*this)) {}

// Defined here because destroying the unique_ptr needs the full Impl type, which the public header
// only declares.
Collider::~Collider() = default;

void Collider::onAttach() {
    impl_->mesh = dynamic_cast<MeshCollider*>(this);  // the full type is known from here on
    impl_->world = &PhysicsWorld::of(world()).impl();
    impl_->world->addCollider(*impl_);
}

void Collider::onEnable() {
    if (impl_->world) impl_->world->membershipDirty = true;
}

// Enabling can wait for the next membership pass, but leaving is handled at once through
// colliderLeaving.
void Collider::onDisable() {
    if (!impl_->world) return;
    impl_->world->membershipDirty = true;
    impl_->world->colliderLeaving(*impl_, true);
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    if (impl_->world) impl_->world->membershipDirty = true;
}

// Searches the hierarchy on each call instead of reading impl_->body, which leave() clears.
Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponentInParent<Rigidbody>();
}

// Only sets a flag, so several changes before a step cost one rebuild.
void Collider::shapeChanged() {
    impl_->shapeDirty = true;
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.needsVolume();
    t.field("size", &BoxCollider::size_, {0.001, 1e4});
    t.field("center", &BoxCollider::center_, {-1e4, 1e4});
    t.field("isTrigger", &BoxCollider::isTrigger_);
}

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    shapeChanged();
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.needsVolume();
    t.field("radius", &SphereCollider::radius_, {0.001, 1e4});
    t.field("center", &SphereCollider::center_, {-1e4, 1e4});
    t.field("isTrigger", &SphereCollider::isTrigger_);
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.needsVolume();
    t.field("convex", &MeshCollider::convex_);
    t.field("isTrigger", &MeshCollider::isTrigger_);
}

void MeshCollider::setConvex(bool on) {
    convex_ = on;
    shapeChanged();
}

}  // namespace velmar
