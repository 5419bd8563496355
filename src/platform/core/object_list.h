// ObjectList: the ordered children of an object, or the root objects of a world, which it
// owns. Taking an object out costs the same wherever it sits: its slot is only emptied,
// and the list closes every gap at once the next time it is read in order. Unloading a
// scene of n roots, first to last, is n constant-time takes and one pass, not n shifts
// of the rest of the list.
//
// Walks that call out while they go (lifecycle callbacks may take objects out of the
// very list being walked) use slotCount()/slot(i), which never close gaps and may read
// null; everything else reads in order through size()/at(i).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmar {

class GameObject;

class ObjectList {
public:
    ObjectList() = default;
    ~ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }
    GameObject* at(std::size_t index) const;  // in order; null when out of range
    GameObject* back() const;                 // the last one; null when empty
    std::size_t indexOf(const GameObject& object) const;  // it must be in this list

    void push(std::unique_ptr<GameObject> object);           // at the end
    void reserve(std::size_t count) { items_.reserve(items_.size() + count); }  // more to come
    std::unique_ptr<GameObject> take(GameObject& object);    // out of the list, in O(1)
    void clear();  // deletes every object, first to last

    // Raw slots, gaps included (null), in order: for walks that call out as they go.
    std::size_t slotCount() const { return items_.size(); }
    GameObject* slot(std::size_t i) const { return items_[i].get(); }

private:
    void compact() const;

    mutable std::vector<std::unique_ptr<GameObject>> items_;
    mutable std::size_t holes_ = 0;
};

}  // namespace velmar
