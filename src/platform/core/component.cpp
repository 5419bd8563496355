#include "platform/core/component.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace velmar {

Transform& Component::transform() const { return owner_->transform(); }

World& Component::world() const { return owner_->world(); }

std::string_view Component::typeName() const {
    const ComponentType* t = ComponentRegistry::global().find(typeid(*this));
    return t ? std::string_view(t->name) : std::string_view();
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A behaviour being built (no awake yet) gets no lifecycle call while a BuildScope
    // lives; the scope's end brings it in line.
    if (!world().building() || awoken_) world().refreshBehaviour(*this);
}

Time& Behaviour::time() const { return world().time(); }

SequenceId Behaviour::startSequence(Sequence sequence) {
    // Like a coroutine started on an inactive object, a sequence needs a live owner.
    if (!gameObject().activeInHierarchy()) return {};
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        if (o->isPendingDestroy()) return {};  // going at the end of this frame
    }
    return world().sequences().start(id(), std::move(sequence));
}

void Behaviour::stopSequence(SequenceId id) { world().sequences().stop(id); }

void Behaviour::stopAllSequences() { world().sequences().stopOwner(id()); }

namespace {
Sequence delayedCall(double seconds, std::function<void()> fn) {
    co_await waitGame(seconds);
    fn();
}
}  // namespace

SequenceId Behaviour::invokeLater(double seconds, std::function<void()> fn) {
    return startSequence(delayedCall(seconds, std::move(fn)));
}

}  // namespace velmar
