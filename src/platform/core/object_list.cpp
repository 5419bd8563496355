#include "platform/core/object_list.h"

#include "platform/core/game_object.h"

namespace velmar {

ObjectList::~ObjectList() = default;

GameObject* ObjectList::at(std::size_t index) const {
    if (index >= size()) return nullptr;
    compact();
    return items_[index].get();
}

GameObject* ObjectList::back() const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (*it) return it->get();
    }
    return nullptr;
}

std::size_t ObjectList::indexOf(const GameObject& object) const {
    compact();
    return object.slot_;
}

void ObjectList::push(std::unique_ptr<GameObject> object) {
    object->slot_ = static_cast<std::uint32_t>(items_.size());
    items_.push_back(std::move(object));
}

std::unique_ptr<GameObject> ObjectList::take(GameObject& object) {
    std::unique_ptr<GameObject> owned = std::move(items_[object.slot_]);
    ++holes_;
    if (holes_ == items_.size()) {  // the last one out: nothing left to close up
        items_.clear();
        holes_ = 0;
    }
    return owned;
}

void ObjectList::clear() {
    // The list is empty before the first one dies, so no destructor meets a dead sibling.
    std::vector<std::unique_ptr<GameObject>> dying;
    dying.swap(items_);
    holes_ = 0;
    for (auto& item : dying) item.reset();
}

void ObjectList::compact() const {
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (auto& item : items_) {
        if (!item) continue;
        item->slot_ = static_cast<std::uint32_t>(out);
        items_[out++] = std::move(item);
    }
    items_.resize(out);
    holes_ = 0;
}

}  // namespace velmar
