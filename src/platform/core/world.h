// World: every live object of the running game, their lifecycle and the frame loop.
//
// Frame order (runFrame):
//   input hooks -> pending starts -> fixed steps (fixedUpdate, then the physics hooks:
//   simulation, contact and trigger reports), none at time scale 0 -> update ->
//   timed sequences -> tween hooks -> camera hooks -> render hooks -> deferred
//   destruction -> scene-switch hooks -> end-of-frame hooks (store commit)
//
// Changes to the tree made while the loop iterates (activation, new components,
// destruction) are safe: new behaviours join the next frame's update, destruction
// waits for the end of the frame. Handles to destroyed objects read empty from then on.
#pragma once

#include <deque>
#include <functional>
#include <typeindex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/layer_table.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"

namespace velmar {

enum class FramePhase { Input, FixedStep, Tweens, Camera, Render, SceneSwitch, EndOfFrame };

// A subsystem that belongs to one world (physics, tweens, the camera brain's blending):
// made on first use with `T(World&)`, destroyed after every object of the world, so a
// component can still reach its subsystem from its own destructor.
class WorldExtension {
public:
    virtual ~WorldExtension() = default;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    SequenceScheduler& sequences() { return sequences_; }
    LayerTable& layers() { return layers_; }
    const LayerTable& layers() const { return layers_; }

    // Objects.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    void destroy(GameObject* object);        // at the end of the frame
    void destroy(Component* component);      // at the end of the frame
    void destroyImmediate(GameObject* object);
    void makePersistent(GameObject* object);  // its root survives scene loads
    // A deep copy of `original` (children and components), with references that point
    // inside the copied hierarchy remapped to the copy; awake/onEnable of the copy run
    // before it returns. The copy takes the original's world position and rotation (or
    // the pose given), under `parent` when one is given, and the original's local scale.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);

    std::vector<GameObject*> roots() const;  // in order; persistent ones included
    GameObject* find(std::string_view path) const;  // "Root/Child"; inactive ones too
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;  // active only
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const;

    // Building: while a BuildScope lives, new objects and components get no lifecycle
    // calls; when the outermost scope ends, awake/onEnable run for everything built in
    // it, in hierarchy order, and start follows before the next update.
    class BuildScope {
    public:
        explicit BuildScope(World& world);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
        void add(GameObject* root) { built_.emplace_back(root); }  // activate after the build
    private:
        World& world_;
        std::vector<Handle<GameObject>> built_;  // handles: a root may go while building
    };
    bool building() const { return buildDepth_ > 0; }

    // Scene change: every object that is not persistent is destroyed now.
    void unloadScene();

    // The frame loop.
    void runFrame(double realDelta);
    using Hook = std::function<void(World&)>;
    int addHook(FramePhase phase, Hook hook);  // returns an id for removeHook
    void removeHook(int id);
    void flushStarts();
    void processDestroys();

    std::size_t updatingCount() const;  // behaviours that get update now (tests, benches)

    // Subsystems of this world, one per type (see WorldExtension).
    template <class T>
    T& extension();
    template <class T>
    T* findExtension() const;  // null until made

    // Grows whenever an object changes parent or gains or loses a component, so a
    // subsystem that caches who-owns-what (colliders and their bodies) knows when to look
    // again without being told of every change.
    std::uint64_t structureVersion() const { return structureVersion_; }

private:
    friend class GameObject;
    friend class Behaviour;
    struct HookEntry {
        int id;
        FramePhase phase;
        Hook hook;
        bool removed = false;
    };

    void runHooks(FramePhase phase);
    void refreshBehaviour(Behaviour& b);
    void refreshTree(GameObject& object);
    void onComponentAttached(Component& c);
    void noteBuilt(GameObject& object);  // its lifecycle waits for the outermost BuildScope
    void finishBuild();
    void runBuilt(const std::vector<ObjectId>& noted);
    void teardown(GameObject& object);   // onDisable + onDestroy of a subtree, then free it
    void disableTree(GameObject& object);
    void destroyCallbacks(GameObject& object);
    void destroyComponentNow(Component& c);
    void addToUpdate(Behaviour& b);
    void removeFromUpdate(Behaviour& b);
    void compactUpdate();
    void dropPendingStart(Behaviour& b);
    void unlinkTree(GameObject& object);
    std::unique_ptr<GameObject> detach(GameObject& object);
    GameObject* copyTree(const GameObject& source, GameObject* parent,
                         std::vector<std::pair<const Component*, Component*>>& pairs,
                         std::vector<std::pair<ObjectId, Object*>>& map);

    Time time_;
    SequenceScheduler sequences_;
    LayerTable layers_;
    ObjectList roots_;
    std::vector<Behaviour*> updating_;
    std::size_t updateHoles_ = 0;
    int iterating_ = 0;
    std::vector<Behaviour*> pendingStart_;  // in the order they came alive; null once gone
    std::size_t startHoles_ = 0;
    bool flushingStarts_ = false;
    std::vector<ObjectId> destroyQueue_;
    std::deque<HookEntry> hooks_;  // a deque: adding a hook never moves a running one
    int nextHookId_ = 1;
    int runningHooks_ = 0;  // >0 while hooks run: removal only marks them
    int buildDepth_ = 0;
    std::vector<ObjectId> heldBack_;  // objects built or changed inside a BuildScope
    std::uint32_t buildPass_ = 0;     // marks the objects noted in the current finishBuild
    std::vector<ObjectId> refreshStack_;  // refreshTree's snapshots, one stack for every level
    std::uint64_t structureVersion_ = 0;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldExtension>>> extensions_;
};

template <class T>
T& World::extension() {
    if (T* found = findExtension<T>()) return *found;
    auto made = std::make_unique<T>(*this);
    T* raw = made.get();
    extensions_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return *raw;
}

template <class T>
T* World::findExtension() const {
    for (const auto& [type, ext] : extensions_) {
        if (type == std::type_index(typeid(T))) return static_cast<T*>(ext.get());
    }
    return nullptr;
}

namespace detail {
// Depth-first, in order; below an inactive object only when asked (its ancestors were
// all looked at first, so its own flag tells whether it is active in the hierarchy).
template <class T>
void collectComponents(const GameObject& o, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !o.activeSelf()) return;
    for (const auto& c : o.components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isPendingDestroy()) out.push_back(t);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        collectComponents(*o.child(i), includeInactive, out);
    }
}
}  // namespace detail

template <class T>
std::vector<T*> World::findComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        detail::collectComponents(*roots_.at(i), includeInactive, out);
    }
    return out;
}

}  // namespace velmar
