// The car name and the rating bars.
#include "garage/specs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/app/log.h"
#include "platform/app/random.h"
#include "platform/tween/typed_tweens.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace {

constexpr float kAnimation = 0.3f;   // seconds the bars and labels take to a new value
constexpr float kLabelLead = 1.7f;   // the label runs ahead of the bar a little
constexpr int kDivisorSpread = 4;    // d is drawn from totalCars .. totalCars + 4

// The number a label shows now: its text up to the character after the number ("47%"
// reads 47). A label that holds no number counts as 0.
int shownNumber(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// floor(x) as an int, kept inside int's range (a counter far past the list).
int floorToInt(float x) {
    constexpr float lo = static_cast<float>(std::numeric_limits<int>::min());
    constexpr float hi = 2147483520.0f;  // the largest float below 2^31
    if (!(x > lo)) return std::numeric_limits<int>::min();
    if (x >= hi) return static_cast<int>(hi);
    return static_cast<int>(std::floor(x));
}

}  // namespace

void Specs::reflect(velmar::TypeBuilder<Specs>& t) {
    t.field("valuesFiller", &Specs::valuesFiller);
    t.field("valuesText", &Specs::valuesText);
    t.field("carNamesList", &Specs::carNamesList);
    t.field("totalCars", &Specs::totalCars, {0, 1000});
    t.field("carName", &Specs::carName);
    t.field("carCounter", &Specs::carCounter, {0, 1000});
    t.control("HandleSpecs", &Specs::HandleSpecs);
    t.control("SetValues", &Specs::SetValues);
}

void Specs::start() {
    SetValues(0);
}

void Specs::HandleSpecs(std::string btnId) {
    carCounter += btnId == "left" ? -1 : 1;
    SetValues(carCounter);
}

void Specs::SetValues(int counter) {
    if (velmar::Text* name = carName.get(); name && !carNamesList.empty()) {
        const int last = static_cast<int>(carNamesList.size()) - 1;
        name->setText(carNamesList[static_cast<std::size_t>(std::clamp(counter, 0, last))]);
    }
    if (totalCars < 1 || totalCars > kMaxCars) {
        velmar::log::error("Specs: totalCars " + std::to_string(totalCars) +
                           " is not a number of cars; the bars stay as they are");
        return;
    }
    for (std::size_t i = 0; i < valuesFiller.size(); ++i) {
        // The last car fills every bar to the same high mark; the others get a divisor
        // drawn per bar, so two cars never look exactly alike.
        const int d = counter == totalCars - 1
                          ? totalCars + 1
                          : velmar::random().intInclusive(totalCars, totalCars + kDivisorSpread);
        const float share = (static_cast<float>(counter) + 1.0f) / static_cast<float>(d);
        if (velmar::Image* bar = valuesFiller[i].get()) {
            velmar::tweenFill(*bar, share, kAnimation).ease(velmar::Ease::Linear);
        }
        velmar::Text* label = i < valuesText.size() ? valuesText[i].get() : nullptr;
        if (!label) continue;
        const int from = shownNumber(label->text());
        const int to = floorToInt((static_cast<float>(counter) + kLabelLead) /
                                  static_cast<float>(d) * 100.0f);
        label->setText(std::to_string(to));
        velmar::tweenCount(*label, from, to, kAnimation, "%");
    }
}
