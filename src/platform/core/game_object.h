// GameObject: a named node of a scene with a tag, a layer, an active flag, a
// transform, ordered children and components. Objects are created and destroyed
// through their World (world.h), which also runs the lifecycle of their behaviours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/object_list.h"
#include "platform/core/transform.h"

namespace velmar {

class World;

class GameObject final : public Object {
public:
    ~GameObject() override;

    World& world() const { return world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }  // "Untagged" by default
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }  // 0..31; names in the world's layer table
    void setLayer(int layer);              // out-of-range values are refused with a log line

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;  // active self and every ancestor active
    void setActive(bool active);     // runs onEnable/onDisable of the behaviours below

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    GameObject* root();
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const;  // null when out of range
    GameObject* findChild(std::string_view name) const;  // direct child by name
    GameObject* find(std::string_view path) const;       // "a/b/c" below this object
    std::size_t siblingIndex() const;
    std::string path() const;  // "Root/Child/Leaf" from the scene root
    // The first object at `path` ("a/b/c") whose first segment names one of `candidates`.
    static GameObject* findAmong(const std::vector<GameObject*>& candidates, std::string_view path);
    void setParent(GameObject* parent, bool worldPositionStays = true);
    bool isDescendantOf(const GameObject& ancestor) const;  // true for itself too

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->pendingDestroy_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->pendingDestroy_) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    // Adds a component; on an active object its awake and onEnable run at once.
    template <class T, class... A>
    T* addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(attach(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* addComponent(std::unique_ptr<Component> component) {
        return attach(std::move(component));
    }

    // Room for this many more children and components, for a builder that knows how many
    // are coming (a scene load), so the lists grow once.
    void reserve(std::size_t children, std::size_t components) {
        children_.reserve(children);
        components_.reserve(components_.size() + components);
    }

    bool isPendingDestroy() const { return pendingDestroy_; }
    bool isPersistent() const;  // lives across scene loads (set on its root)

private:
    friend class World;
    friend class Transform;
    friend class ObjectList;
    GameObject(World& world, std::string name);
    Component* attach(std::unique_ptr<Component> component);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    bool persistent_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::uint32_t slot_ = 0;  // where it sits in its parent's children (or the world's roots)
    std::uint32_t buildMark_ = 0;  // the World's finishBuild pass that noted it last
    ObjectList children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (T* t = children_.at(i)->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

// Shows or hides the object a handle names; an empty handle or a destroyed object is
// skipped (a scene field a level leaves unset, a piece already gone).
inline void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

}  // namespace velmar
