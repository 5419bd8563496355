// CarOwnership: which cars the player may drive. Car 0 is everyone's from the start;
// another car is owned once it was bought (its "UnlockCar" key holds 1) or once the
// all-cars reward was granted ("AllCars" holds 1). The garage and the car-selection
// screen both ask here, so they never disagree about a car.
#pragma once

namespace VelmarGame {

class CarOwnership {
public:
    CarOwnership() = delete;

    // The car's unlock value as the garage reads it: 1 with the all-cars reward, else
    // what is stored under the car's "UnlockCar" key (any integer; absent reads 0).
    static int unlockValue(int car);
    static bool owned(int car);  // car 0, or an unlock value of exactly 1
};

}  // namespace VelmarGame
