#include "platform/scene/sample_counter.h"

#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace velmar {

void SampleCounter::add(int amount) {
    count += amount;
    log::info("sample counter: " + std::to_string(count));
}

void SampleCounter::setTimeScale(float scale) { time().setScale(scale); }

void SampleCounter::start() {
    // The handle can yield null, which the log line reports as "none".
    GameObject* t = target.get();
    log::info("sample counter '" + gameObject().path() + "' starts at " + std::to_string(count) +
              ", target " + (t ? "'" + t->path() + "'" : std::string("none")));
}

void SampleCounter::reflect(TypeBuilder<SampleCounter>& t) {
    t.field("count", &SampleCounter::count, {-1e9, 1e9});
    t.field("target", &SampleCounter::target);
    t.control("Add", &SampleCounter::add);
    t.control("SetTimeScale", &SampleCounter::setTimeScale);
}

}  // namespace velmar
