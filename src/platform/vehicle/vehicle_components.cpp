// The vehicle module's scene types.
#include "platform/vehicle/vehicle_components.h"

#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/scrape_sound.h"

namespace velmar {

void registerVehicleComponents(ComponentRegistry& registry) {
    registry.add<CarController>("CarController");
    registry.add<EngineSound>("EngineSound");
    registry.add<ScrapeSound>("ScrapeSound");
}

}  // namespace velmar
