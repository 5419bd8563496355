#include "garage/garage_components.h"

#include "garage/camera_rotate.h"
#include "garage/cars_selection.h"
#include "garage/garage_manager.h"
#include "garage/specs.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

void registerGarageComponents(velmar::ComponentRegistry& registry) {
    registry.add<GarageManager>("GarageManager");
    registry.add<::Specs>("Specs");
    registry.add<CarsSelection>("CarsSelection");
    registry.add<::CameraRotate>("CameraRotate");
}

}  // namespace VelmarGame
