#include "platform/core/world.h"

#include <algorithm>
#include <unordered_map>

#include "platform/app/log.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace velmar {

World::World()
    : sequences_(SequenceScheduler::Clocks{[this] { return time_.realTime(); },
                                           [this] { return time_.gameTime(); },
                                           [this] { return time_.frameCount(); }}) {}

World::~World() {
    // Tear everything down with its callbacks, so behaviours can unsubscribe.
    while (GameObject* last = roots_.back()) destroyImmediate(last);
    // Subsystems go last, newest first: the components above may have called into them.
    while (!extensions_.empty()) extensions_.pop_back();
}

// ---- objects ---------------------------------------------------------------------

GameObject* World::createObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    GameObject* o = object.get();
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push(std::move(object));
    return o;  // no components yet, so no lifecycle to run
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (std::size_t i = 0; i < roots_.size(); ++i) out.push_back(roots_.at(i));
    return out;
}

GameObject* World::find(std::string_view path) const { return GameObject::findAmong(roots(), path); }

namespace {
void collectTagged(GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
    if (!o.activeSelf()) return;
    if (o.tag() == tag) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectTagged(*o.child(i), tag, out);
}
}  // namespace

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (std::size_t i = 0; i < roots_.size(); ++i) collectTagged(*roots_.at(i), tag, out);
    return out;
}

void World::makePersistent(GameObject* object) {
    if (!object) return;
    object->root()->persistent_ = true;
}

std::unique_ptr<GameObject> World::detach(GameObject& object) {
    std::unique_ptr<GameObject> owned =
        (object.parent_ ? object.parent_->children_ : roots_).take(object);
    object.parent_ = nullptr;
    object.transform_.parentChanged();
    return owned;
}

// ---- lifecycle -------------------------------------------------------------------

void World::onComponentAttached(Component& c) {
    ++structureVersion_;
    c.onAttach();
    if (building()) {
        noteBuilt(c.gameObject());
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) refreshBehaviour(*b);
}

namespace {
// An object waiting for destruction never comes alive, nor does anything below it (a
// duplicate service that destroys itself in awake takes its children along).
bool doomed(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent()) {
        if (p->isPendingDestroy()) return true;
    }
    return false;
}
}  // namespace

// Brings one behaviour's callbacks in line with its state: awake the first time its
// object is active in the hierarchy, onEnable/onDisable when "enabled and active"
// changes. Re-reads the state after each callback, since callbacks may change it.
void World::refreshBehaviour(Behaviour& b) {
    GameObject& o = b.gameObject();
    if (b.destroyCalled_) return;
    Handle<Behaviour> alive(&b);  // a callback may destroy the object outright
    bool active = o.activeInHierarchy() && !doomed(o) && !b.pendingDestroy_;
    if (active && !b.awoken_) {
        b.awoken_ = true;
        b.awake();
        if (!alive || b.destroyCalled_) return;
        active = o.activeInHierarchy() && !doomed(o) && !b.pendingDestroy_;
    }
    bool wantLive = active && b.enabled_;
    if (wantLive && !b.live_) {
        b.live_ = true;
        addToUpdate(b);
        if (!b.started_ && b.startIndex_ < 0) {
            b.startIndex_ = static_cast<int>(pendingStart_.size());
            pendingStart_.push_back(&b);
        }
        b.onEnable();
    } else if (!wantLive && b.live_) {
        b.live_ = false;
        removeFromUpdate(b);
        b.onDisable();
    }
    if (!alive) return;
    if (!o.activeInHierarchy()) sequences_.stopOwner(b.id());
}

void World::refreshTree(GameObject& object) {
    Handle<GameObject> self(&object);
    // Snapshots of ids (on one stack shared by every level of this walk, so it allocates
    // nothing once grown): callbacks may add, destroy or move components and children as
    // we go. New ones had their own lifecycle when they were attached; gone ones are
    // skipped without losing our place. Nested walks push above our part and leave it
    // as they found it.
    const std::size_t base = refreshStack_.size();
    for (const auto& c : object.components_) refreshStack_.push_back(c->id());
    for (std::size_t i = base, end = refreshStack_.size(); i < end; ++i) {
        if (auto* b = dynamic_cast<Behaviour*>(resolveObject(refreshStack_[i]))) refreshBehaviour(*b);
        if (!self) {
            refreshStack_.resize(base);
            return;
        }
    }
    refreshStack_.resize(base);
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        refreshStack_.push_back(object.children_.at(i)->id());
    }
    for (std::size_t i = base, end = refreshStack_.size(); i < end; ++i) {
        if (auto* child = static_cast<GameObject*>(resolveObject(refreshStack_[i]))) {
            refreshTree(*child);
        }
        if (!self) break;
    }
    refreshStack_.resize(base);
}

void World::addToUpdate(Behaviour& b) {
    b.updateIndex_ = static_cast<int>(updating_.size());
    updating_.push_back(&b);
}

void World::removeFromUpdate(Behaviour& b) {
    if (b.updateIndex_ < 0) return;
    updating_[static_cast<std::size_t>(b.updateIndex_)] = nullptr;
    b.updateIndex_ = -1;
    ++updateHoles_;
    // Closing up once half the list is gaps keeps a teardown of n behaviours linear; the
    // frame loop skips the gaps and closes them after its walks anyway.
    if (iterating_ == 0 && updateHoles_ * 2 >= updating_.size()) compactUpdate();
}

void World::compactUpdate() {
    if (updateHoles_ == 0) return;
    std::size_t out = 0;
    for (Behaviour* b : updating_) {
        if (!b) continue;
        b->updateIndex_ = static_cast<int>(out);
        updating_[out++] = b;
    }
    updating_.resize(out);
    updateHoles_ = 0;
}

std::size_t World::updatingCount() const { return updating_.size() - updateHoles_; }

void World::flushStarts() {
    // Starts may activate more behaviours; those start in this same pass.
    flushingStarts_ = true;
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (!b) continue;  // destroyed while waiting
        b->startIndex_ = -1;
        if (b->started_ || !b->live_) continue;  // live_ false: disabled before it started
        b->started_ = true;
        b->start();
    }
    pendingStart_.clear();
    startHoles_ = 0;
    flushingStarts_ = false;
    // Behaviours disabled before their first start are owed it at their next enable.
}

// A behaviour going away before its start: its slot is emptied (flushStarts may be
// walking the list right now), and a list of nothing but gaps is dropped.
void World::dropPendingStart(Behaviour& b) {
    if (b.startIndex_ < 0) return;
    pendingStart_[static_cast<std::size_t>(b.startIndex_)] = nullptr;
    b.startIndex_ = -1;
    if (++startHoles_ == pendingStart_.size() && !flushingStarts_) {
        pendingStart_.clear();
        startHoles_ = 0;
    }
}

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }

World::BuildScope::~BuildScope() {
    // A nested scope (an instantiate inside a scene load) hands its objects to the
    // outermost one.
    for (const auto& h : built_) {
        if (GameObject* o = h.get()) world_.noteBuilt(*o);
    }
    if (--world_.buildDepth_ > 0) return;
    world_.finishBuild();
}

void World::noteBuilt(GameObject& object) {
    // Consecutive notes are mostly the components of one object.
    if (heldBack_.empty() || heldBack_.back() != object.id()) heldBack_.push_back(object.id());
}

// Runs the lifecycle calls held back by the build: one refreshTree per noted object
// that no noted ancestor covers, in hierarchy order.
void World::finishBuild() {
    std::vector<ObjectId> noted;
    noted.swap(heldBack_);
    runBuilt(noted);
    // The storage goes back for the next build (an instantiate each frame allocates
    // nothing here), unless a build inside the callbacks left notes of its own.
    noted.clear();
    if (heldBack_.empty() && heldBack_.capacity() < noted.capacity()) heldBack_.swap(noted);
}

void World::runBuilt(const std::vector<ObjectId>& noted) {
    // Each noted object is marked with this pass's number (no sets to allocate): the
    // mark tells both "noted" and, met again, "already taken".
    if (++buildPass_ == 0) buildPass_ = 1;  // 0 is a fresh object's mark
    const std::uint32_t pass = buildPass_;
    std::vector<GameObject*> notedObjects;
    notedObjects.reserve(noted.size());
    for (ObjectId id : noted) {
        auto* o = static_cast<GameObject*>(resolveObject(id));
        if (!o || o->buildMark_ == pass) continue;
        o->buildMark_ = pass;
        notedObjects.push_back(o);
    }
    if (notedObjects.size() == 1) {  // one copy or one object: no order to work out
        refreshTree(*notedObjects.front());
        return;
    }
    std::vector<GameObject*> tops;
    for (GameObject* o : notedObjects) {
        bool covered = false;
        for (GameObject* p = o->parent(); p && !covered; p = p->parent()) {
            covered = p->buildMark_ == pass;
        }
        if (!covered) tops.push_back(o);
    }
    if (tops.size() > 1) {
        auto position = [&](const GameObject* o) {  // sibling indices from the root down
            std::vector<std::size_t> pos;
            for (; o->parent(); o = o->parent()) pos.push_back(o->siblingIndex());
            pos.push_back(roots_.indexOf(*o));
            std::reverse(pos.begin(), pos.end());
            return pos;
        };
        std::vector<std::pair<std::vector<std::size_t>, GameObject*>> sorted;
        for (GameObject* o : tops) sorted.emplace_back(position(o), o);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < sorted.size(); ++i) tops[i] = sorted[i].second;
    }
    std::vector<Handle<GameObject>> order(tops.begin(), tops.end());
    for (auto& h : order) {
        if (GameObject* o = h.get()) refreshTree(*o);
    }
}

// ---- destruction -----------------------------------------------------------------

void World::destroy(GameObject* object) {
    if (!object || object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    destroyQueue_.push_back(object->id());
}

void World::destroy(Component* component) {
    if (!component || component->pendingDestroy_) return;
    component->pendingDestroy_ = true;
    destroyQueue_.push_back(component->id());
}

void World::disableTree(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (auto* b = dynamic_cast<Behaviour*>(object.components_[i].get())) {
            if (b->live_) {
                b->live_ = false;
                removeFromUpdate(*b);
                b->onDisable();
            }
            sequences_.stopOwner(b->id());
        }
    }
    for (std::size_t i = 0; i < object.children_.slotCount(); ++i) {
        if (GameObject* c = object.children_.slot(i)) disableTree(*c);
    }
}

void World::destroyCallbacks(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (auto* b = dynamic_cast<Behaviour*>(object.components_[i].get())) {
            if (b->awoken_ && !b->destroyCalled_) {
                b->destroyCalled_ = true;
                b->onDestroy();
            }
            sequences_.stopOwner(b->id());
        }
    }
    for (std::size_t i = 0; i < object.children_.slotCount(); ++i) {
        if (GameObject* c = object.children_.slot(i)) destroyCallbacks(*c);
    }
}

void World::teardown(GameObject& object) {
    ++structureVersion_;
    object.pendingDestroy_ = true;
    Handle<GameObject> h(&object);
    disableTree(object);  // every onDisable of the subtree before any onDestroy
    if (!h) return;
    destroyCallbacks(object);
    if (!h) return;
    unlinkTree(object);  // out of the update and start lists before the memory goes away
    std::unique_ptr<GameObject> owned = detach(object);
    owned.reset();
}

void World::unlinkTree(GameObject& object) {
    for (auto& c : object.components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            removeFromUpdate(*b);
            b->live_ = false;
            dropPendingStart(*b);
        }
        c->onDetach();
    }
    for (std::size_t i = 0; i < object.children_.slotCount(); ++i) {
        if (GameObject* c = object.children_.slot(i)) unlinkTree(*c);
    }
}

void World::destroyComponentNow(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        if (b->live_) {
            b->live_ = false;
            removeFromUpdate(*b);
            b->onDisable();
        }
        if (b->awoken_ && !b->destroyCalled_) {
            b->destroyCalled_ = true;
            b->onDestroy();
        }
        sequences_.stopOwner(b->id());
        removeFromUpdate(*b);
        dropPendingStart(*b);
    }
    c.onDetach();
    GameObject& o = c.gameObject();
    ++structureVersion_;
    std::erase_if(o.components_, [&](const auto& p) { return p.get() == &c; });
}

void World::destroyImmediate(GameObject* object) {
    if (!object) return;
    teardown(*object);
}

void World::processDestroys() {
    // Destruction callbacks may ask for more destruction; it happens in this same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* target = resolveObject(destroyQueue_[i]);
        if (!target) continue;  // already gone with its parent
        if (auto* o = dynamic_cast<GameObject*>(target)) {
            teardown(*o);
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            destroyComponentNow(*c);
        }
    }
    destroyQueue_.clear();
}

void World::unloadScene() {
    std::vector<Handle<GameObject>> doomed;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (!roots_.at(i)->persistent_) doomed.emplace_back(roots_.at(i));
    }
    for (auto& h : doomed) {
        if (GameObject* o = h.get()) teardown(*o);
    }
}

// ---- copies ----------------------------------------------------------------------

namespace {
class MapRemap : public Remap {
public:
    explicit MapRemap(const std::vector<std::pair<ObjectId, Object*>>& pairs) {
        for (auto& [from, to] : pairs) map_[from] = to;
    }
    Object* map(ObjectId source) const override {
        auto it = map_.find(source);
        return it == map_.end() ? nullptr : it->second;
    }
private:
    std::unordered_map<ObjectId, Object*, ObjectIdHash> map_;
};
}  // namespace

GameObject* World::copyTree(const GameObject& source, GameObject* parent,
                            std::vector<std::pair<const Component*, Component*>>& pairs,
                            std::vector<std::pair<ObjectId, Object*>>& map) {
    GameObject* copy = createObject(source.name_, parent);
    copy->tag_ = source.tag_;
    copy->layer_ = source.layer_;
    copy->activeSelf_ = source.activeSelf_;
    copy->transform_.setLocalPosition(source.transform_.localPosition());
    copy->transform_.setLocalRotation(source.transform_.localRotation());
    copy->transform_.setLocalScale(source.transform_.localScale());
    map.emplace_back(source.id(), copy);
    for (const auto& c : source.components_) {
        if (c->pendingDestroy_) continue;
        const Component& component = *c;
        const ComponentType* type = ComponentRegistry::global().find(typeid(component));
        if (!type) {
            log::error("cannot copy a component of an unregistered type on '" + source.path() + "'");
            continue;
        }
        Component* made = copy->attach(type->create());
        if (auto* sb = dynamic_cast<const Behaviour*>(c.get())) {
            static_cast<Behaviour*>(made)->enabled_ = sb->enabled_;
        }
        pairs.emplace_back(c.get(), made);
        map.emplace_back(c->id(), made);
    }
    for (std::size_t i = 0; i < source.children_.size(); ++i) {
        copyTree(*source.children_.at(i), copy, pairs, map);
    }
    return copy;
}

GameObject* World::instantiate(const GameObject& original, GameObject* parent) {
    return instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

GameObject* World::instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    GameObject* copy = nullptr;
    {
        BuildScope scope(*this);
        std::vector<std::pair<const Component*, Component*>> pairs;
        std::vector<std::pair<ObjectId, Object*>> map;
        // A copy placed inside its original is built outside it first, so the copying
        // never walks into the copy itself.
        bool intoOriginal = parent && parent->isDescendantOf(original);
        copy = copyTree(original, intoOriginal ? nullptr : parent, pairs, map);
        if (intoOriginal) copy->setParent(parent, false);
        MapRemap remap(map);
        for (auto& [from, to] : pairs) {
            const Component& source = *from;
            const ComponentType* type = ComponentRegistry::global().find(typeid(source));
            for (const auto& f : type->fields) f.copy(*from, *to, remap);
        }
        copy->transform_.setPosition(position);
        copy->transform_.setRotation(rotation);
        scope.add(copy);
    }
    return copy;
}

// ---- the frame -------------------------------------------------------------------

int World::addHook(FramePhase phase, Hook hook) {
    hooks_.push_back(HookEntry{nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void World::removeHook(int id) {
    for (HookEntry& h : hooks_) {
        if (h.id == id) h.removed = true;
    }
    if (runningHooks_ == 0) std::erase_if(hooks_, [](const HookEntry& h) { return h.removed; });
}

void World::runHooks(FramePhase phase) {
    // Hooks may add or remove hooks: added ones wait for the phase's next run, removed
    // ones are only marked while any hook runs, so none is freed in the middle of a call.
    ++runningHooks_;
    std::size_t count = hooks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (hooks_[i].phase != phase || hooks_[i].removed) continue;
        Hook& hook = hooks_[i].hook;  // stays put: erasing waits, and the deque only grows
        hook(*this);
    }
    --runningHooks_;
    if (runningHooks_ == 0) std::erase_if(hooks_, [](const HookEntry& h) { return h.removed; });
}

void World::runFrame(double realDelta) {
    int steps = time_.beginFrame(realDelta);
    runHooks(FramePhase::Input);
    flushStarts();
    for (int s = 0; s < steps; ++s) {
        time_.setInFixedStep(true);
        ++iterating_;
        std::size_t n = updating_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Behaviour* b = updating_[i];
            if (b && b->started_) b->fixedUpdate();
        }
        --iterating_;
        if (iterating_ == 0) compactUpdate();
        runHooks(FramePhase::FixedStep);
        time_.setInFixedStep(false);
    }
    ++iterating_;
    std::size_t n = updating_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = updating_[i];
        if (b && b->started_) b->update();
    }
    --iterating_;
    if (iterating_ == 0) compactUpdate();
    sequences_.advance();
    runHooks(FramePhase::Tweens);
    runHooks(FramePhase::Camera);
    runHooks(FramePhase::Render);
    processDestroys();
    runHooks(FramePhase::SceneSwitch);
    runHooks(FramePhase::EndOfFrame);
}

}  // namespace velmar
