#include "platform/ui/pointer_router.h"

#include "platform/ui/event_system.h"
#include "platform/ui/ui_system.h"

namespace velmar {

PointerRouter::PointerRouter(World& world) : world_(world) {
    hook_ = world_.addHook(FramePhase::Input, [this](World&) { route(); });
}

PointerRouter::~PointerRouter() {
    world_.removeHook(hook_);
}

void PointerRouter::pressed(Vec2 screenPoint) {
    // A stalled frame loop must not grow the queue without end: presses beyond the cap
    // are dropped.
    if (queue_.size() >= kMaxQueued) return;
    queue_.push_back({true, screenPoint});
    if (observer_) observer_(true, screenPoint);
}

void PointerRouter::released(Vec2 screenPoint) {
    // Past the cap a release is still kept when it ends a kept press, so no control
    // stays held.
    if (queue_.size() < kMaxQueued || (!queue_.empty() && queue_.back().down)) {
        queue_.push_back({false, screenPoint});
        if (observer_) observer_(false, screenPoint);
    }
}

void PointerRouter::route() {
    if (queue_.empty()) return;
    EventSystem& events = events_ ? *events_ : eventSystem();
    // Handlers may press other things or change the interface; work on a copy so a
    // press they cause (none do today) waits for the next frame instead of this loop.
    std::vector<Pending> now;
    now.swap(queue_);
    UiSystem& ui = world_.extension<UiSystem>();
    for (const Pending& p : now) {
        GameObject* hit = ui.hitTest(p.at);
        if (p.down) {
            events.pointerDown(hit);
        } else {
            events.pointerUp(hit);
        }
    }
}

}  // namespace velmar
