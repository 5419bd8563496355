// Registration of VirtualCamera and CameraBrain for scene files.
#include "platform/vcam/vcam_components.h"

#include "platform/vcam/camera_brain.h"
#include "platform/vcam/virtual_camera.h"

namespace velmar {

void registerVcamComponents(ComponentRegistry& registry) {
    registry.add<VirtualCamera>("VirtualCamera");
    registry.add<CameraBrain>("CameraBrain");
}

}  // namespace velmar
