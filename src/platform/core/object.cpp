#include "platform/core/object.h"

#include <vector>

namespace velmar {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots;  // slot 0 is never handed out, so index 0 stays "empty"
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};

// Constant-initialised: usable from any static constructor, and every handle lookup
// reads it directly, without the guard a function-local static costs on each call.
constinit Registry gRegistry;

Registry& registry() { return gRegistry; }

}  // namespace

Object::Object() {
    Registry& r = registry();
    std::uint32_t index;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        if (r.slots.empty()) r.slots.push_back(Slot{});  // the never-used slot 0
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].object = this;
    id_ = ObjectId{index, r.slots[index].generation};
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    Slot& slot = r.slots[id_.index];
    slot.object = nullptr;
    // Skip 0 on wrap-around: generation 0 means "empty id".
    if (++slot.generation == 0) slot.generation = 1;
    r.freeSlots.push_back(id_.index);
    --r.live;
}

Object* resolveObject(ObjectId id) {
    if (id.empty()) return nullptr;
    Registry& r = registry();
    if (id.index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t liveObjectCount() { return registry().live; }

}  // namespace velmar
