// Specs: the name of the car on show and its rating bars (speed, acceleration,
// handling, strength...), each with a percentage label. The values are not stored per
// car: they grow with the car's place in the list, with a little randomness drawn anew
// at every change, and the bars and labels run to their new values in 0.3 s. Specs
// keeps its own car counter; a screen moves it with HandleSpecs at every car change it
// accepts. The class keeps the name the scenes bind to.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Image;
class Text;
}  // namespace velmar

class Specs : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<Specs>& t);  // scene fields and controls

    // A list longer than this is not a car list: the bars are left alone.
    static constexpr int kMaxCars = 1000000;

    std::vector<velmar::Handle<velmar::Image>> valuesFiller;  // the bars (filled images)
    std::vector<velmar::Handle<velmar::Text>> valuesText;     // label i: bar i's "47%"
    std::vector<std::string> carNamesList;                    // in car order
    int totalCars = 0;                                        // the number of cars
    velmar::Handle<velmar::Text> carName;                     // the name of the car on show
    int carCounter = 0;                                       // the car on show

    void HandleSpecs(std::string btnId);  // "left": the car before, anything else the next
    void SetValues(int counter);          // shows car `counter`

protected:
    void start() override;  // shows car 0
};
