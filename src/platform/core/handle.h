// Handle<T>: a reference to a scene object or component that reads as empty once its
// target is destroyed (at the end of the frame in which destruction was asked for, or
// when its scene is unloaded). Static `Instance` fields, scene references, tween
// targets and event subscribers all hold handles, never raw pointers.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/core/object.h"

namespace velmar {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}                          // the empty handle
    Handle(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}  // upcast

    T* get() const {  // the target, or null once it is gone
        Object* o = resolveObject(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return !a; }

private:
    ObjectId id_;
};

}  // namespace velmar
