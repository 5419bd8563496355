// The live shots in activation order.
#include "platform/vcam/virtual_camera_stack.h"

#include "platform/vcam/virtual_camera.h"

namespace velmar {

void VirtualCameraStack::activate(VirtualCamera& shot) {
    deactivate(shot);
    shots_.emplace_back(&shot);
}

void VirtualCameraStack::deactivate(VirtualCamera& shot) {
    std::erase(shots_, Handle<VirtualCamera>(&shot));
}

VirtualCamera* VirtualCameraStack::live() {
    // A shot leaves through onDisable; the checks only guard against one that went
    // some other way (a handle that reads empty), which is dropped here.
    while (!shots_.empty()) {
        VirtualCamera* top = shots_.back().get();
        if (top && top->isLive()) return top;
        shots_.pop_back();
    }
    return nullptr;
}

}  // namespace velmar
