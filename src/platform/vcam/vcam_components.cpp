// Registration of VirtualCamera, CameraBrain and UprightView for scene files.
#include "platform/vcam/vcam_components.h"

#include "platform/vcam/camera_brain.h"
#include "platform/vcam/upright_view.h"
#include "platform/vcam/virtual_camera.h"

namespace velmar {

void registerVcamComponents(ComponentRegistry& registry) {
    registry.add<VirtualCamera>("VirtualCamera");
    registry.add<CameraBrain>("CameraBrain");
    registry.add<UprightView>("UprightView");
}

}  // namespace velmar
