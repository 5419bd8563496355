#include "platform/ui/ui_system.h"

namespace velmar {

UiSystem::UiSystem(World& world) : world_(world) {
    hook_ = world_.addHook(FramePhase::Render, [this](World& w) {
        if (collecting_) last_ = collectUi(w, screenSize_);
    });
}

void UiSystem::setCollecting(bool on) {
    collecting_ = on;
    if (!on) last_ = UiFrame{};
}

UiSystem::~UiSystem() {
    // The hook captures this, so it must not outlive it.
    world_.removeHook(hook_);
}

GameObject* UiSystem::hitTest(Vec2 screenPoint) const {
    return velmar::hitTest(world_, screenPoint, screenSize_);
}

}  // namespace velmar
