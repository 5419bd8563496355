#include "platform/scene/sample_counter.h"

#include <string>

#include "platform/app/log.h"
#include "platform/core/game_object.h"

namespace velmar {

void SampleCounter::add(int amount) {
    count += amount;
    log::info("sample counter: " + std::to_string(count));
}

void SampleCounter::start() {
    GameObject* t = target.get();
    log::info("sample counter '" + gameObject().path() + "' starts at " + std::to_string(count) +
              ", target " + (t ? "'" + t->path() + "'" : std::string("none")));
}

void SampleCounter::reflect(TypeBuilder<SampleCounter>& t) {
    t.field("count", &SampleCounter::count);
    t.field("target", &SampleCounter::target);
    t.control("Add", &SampleCounter::add);
}

}  // namespace velmar
