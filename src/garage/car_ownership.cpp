// Car ownership from the settings store.
#include "garage/car_ownership.h"

#include "screens/saved_ints.h"
#include "state/saved_keys.h"

namespace VelmarGame {

int CarOwnership::unlockValue(int car) {
    if (SavedInts::get(SavedKeys::AllCars) == 1) return 1;
    return SavedInts::get(SavedKeys::unlockCar(car));
}

bool CarOwnership::owned(int car) {
    return car == 0 || unlockValue(car) == 1;
}

}  // namespace VelmarGame
