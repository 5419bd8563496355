// Speedometer (see speedometer.h).
#include "crash/speedometer.h"

#include <cmath>
#include <string>

#include "crash/game_manager.h"
#include "crash/player.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"

namespace VelmarGame {

namespace {

constexpr float kKilometresPerHourPerMetrePerSecond = 3.6f;

}  // namespace

void Speedometer::reflect(velmar::TypeBuilder<Speedometer>& t) {
    t.field("label", &Speedometer::label);
    t.field("car", &Speedometer::car);
}

int Speedometer::kilometresPerHour(float metresPerSecond) {
    if (!std::isfinite(metresPerSecond)) return 0;
    return static_cast<int>(
        std::lround(std::abs(metresPerSecond) * kKilometresPerHourPerMetrePerSecond));
}

// The level's car is chosen at set-up, so it is looked up when first needed.
void Speedometer::update() {
    if (!car) {
        GameManager* gm = GameManager::Instance.get();
        Player* player = gm ? gm->currentPlayer.get() : nullptr;
        if (player) car = player->_carController;
    }
    velmar::Text* text = label.get();
    velmar::CarController* controller = car.get();
    if (!text || !controller) return;
    const int speed = kilometresPerHour(controller->forwardSpeed());
    if (speed == shown_) return;
    shown_ = speed;
    text->setText(std::to_string(speed));
}

}  // namespace VelmarGame
