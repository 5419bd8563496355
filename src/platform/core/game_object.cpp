#include "platform/core/game_object.h"

#include <algorithm>
#include <cmath>

#include "platform/app/log.h"
#include "platform/core/world.h"

namespace velmar {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children first, then components: every handle into this subtree reads empty.
    children_.clear();
    // Without these explicit clears, members would be destroyed in reverse declaration order,
    // components_ before children_.
    components_.clear();
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer >= LayerTable::kCount) {
        log::error("layer " + std::to_string(layer) + " of '" + name_ + "' is not 0-31; kept " +
                   std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (world_.building()) {
        world_.noteBuilt(*this);  // takes effect when the build ends
    } else {
        world_.refreshTree(*this);
    }
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

GameObject* GameObject::child(std::size_t index) const { return children_.at(index); }

GameObject* GameObject::findChild(std::string_view name) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        GameObject* c = children_.at(i);
        if (c->name_ == name) return c;
    }
    return nullptr;
}

namespace {
// Depth-first search through same-named siblings, so "A/B" finds B under the second
// of two children named A when the first has no B.
GameObject* findPath(const std::vector<GameObject*>& candidates, std::string_view path) {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // "a/b/c" splits into head "a" and rest "b/c". A trailing slash leaves rest empty, so "a/"
    // looks for a child of a with an empty name.
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (GameObject* c : candidates) {
        if (c->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        std::vector<GameObject*> next;
        for (std::size_t i = 0; i < c->childCount(); ++i) next.push_back(c->child(i));
        if (GameObject* found = findPath(next, rest)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::find(std::string_view path) const {
    std::vector<GameObject*> kids;
    kids.reserve(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i) kids.push_back(children_.at(i));
    return findAmong(kids, path);
}

GameObject* GameObject::findAmong(const std::vector<GameObject*>& candidates, std::string_view path) {
    // Without this check an empty path would match a candidate whose name is empty.
    if (path.empty()) return nullptr;
    return findPath(candidates, path);
}

std::size_t GameObject::siblingIndex() const {
    return parent_ ? parent_->children_.indexOf(*this) : 0;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (o == &ancestor) return true;
    }
    return false;
}

bool GameObject::isPersistent() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    // Only the root's flag counts, so a persistent root moved under a non-persistent tree stops
    // being persistent.
    return o->persistent_;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isDescendantOf(*this)) {
        log::error("cannot make '" + name_ + "' a child of its own descendant '" + parent->name_ + "'");
        return;
    }
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy();
    std::unique_ptr<GameObject> self = world_.detach(*this);
    ++world_.structureVersion_;
    parent_ = parent;
    (parent ? parent->children_ : world_.roots_).push(std::move(self));
    transform_.parentChanged();
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3(1);
        Vec3 local = scale;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(parentScale[i]) > 1e-6f) local[i] = scale[i] / parentScale[i];
        }
        transform_.setLocalScale(local);
    }
    if (wasActive != activeInHierarchy()) {
        if (world_.building()) {
            world_.noteBuilt(*this);
        } else {
            world_.refreshTree(*this);
        }
    }
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Owner and list entry are set before the world is told, so getComponent already finds the
    // component during that call.
    c->owner_ = this;
    components_.push_back(std::move(component));
    world_.onComponentAttached(*c);
    return c;
}

}  // namespace velmar
