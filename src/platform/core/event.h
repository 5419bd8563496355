// Event<Args...>: a multicast event declared inside the class that owns it.
//
// Handlers run in the order they were added. A handler added during a raise first runs
// at the next raise; a handler removed during a raise does not run later in that raise.
// A handler bound to an object (a component, usually the listener itself) never runs
// once that object is destroyed. `hasHandlers()` counts only handlers that would run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace velmar {

struct EventToken {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    ~Event() { *alive_ = false; }
    Event(const Event&) = delete;  // handlers belong to one owner's event
    Event& operator=(const Event&) = delete;

    EventToken add(Fn fn) { return push(ObjectId{}, {}, std::move(fn), false); }
    EventToken add(const Object& owner, Fn fn) {  // never runs once owner is destroyed
        return push(owner.id(), {}, std::move(fn), true);
    }
    // A member handler; `remove(listener, &T::method)` removes it again, like an
    // event's `-=`: the same listener and method, once.
    template <class T>
    EventToken add(T* listener, void (T::*method)(Args...)) {
        return push(static_cast<const Object*>(listener)->id(), key(method),
                    [listener, method](Args... a) { (listener->*method)(a...); }, true);
    }

    void remove(EventToken token) {
        for (auto& h : handlers_) {
            if (!h.removed && h.token == token.value) {
                h.removed = true;
                break;
            }
        }
        sweep();
    }
    template <class T>
    void remove(T* listener, void (T::*method)(Args...)) {
        ObjectId owner = static_cast<const Object*>(listener)->id();
        MethodKey k = key(method);
        // The last one added goes first, as with a delegate's removal.
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (!it->removed && it->bound && it->owner == owner && it->method == k) {
                it->removed = true;
                break;
            }
        }
        sweep();
    }

    void raise(Args... args) {
        // A handler may destroy the object that owns this event; then the raise ends.
        std::shared_ptr<bool> alive = alive_;
        ++raising_;
        std::size_t count = handlers_.size();  // handlers added now wait for the next raise
        for (std::size_t i = 0; i < count; ++i) {
            if (handlers_[i].removed) continue;
            if (handlers_[i].bound && resolveObject(handlers_[i].owner) == nullptr) {
                handlers_[i].removed = true;
                continue;
            }
            Fn fn = handlers_[i].fn;  // the handler may remove itself while running
            fn(args...);
            if (!*alive) return;
        }
        --raising_;
        sweep();
    }

    bool hasHandlers() const {
        return std::any_of(handlers_.begin(), handlers_.end(), [](const Entry& h) {
            return !h.removed && (!h.bound || resolveObject(h.owner) != nullptr);
        });
    }
    void clear() {
        for (auto& h : handlers_) h.removed = true;
        sweep();
    }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    template <class M>
    static MethodKey key(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey));
        MethodKey k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }
    struct Entry {
        std::uint64_t token;
        ObjectId owner;
        MethodKey method;
        Fn fn;
        bool bound;
        bool removed = false;
    };
    EventToken push(ObjectId owner, MethodKey method, Fn fn, bool bound) {
        handlers_.push_back(Entry{nextToken_, owner, method, std::move(fn), bound});
        return EventToken{nextToken_++};
    }
    void sweep() {
        if (raising_ == 0) std::erase_if(handlers_, [](const Entry& h) { return h.removed; });
    }

    std::vector<Entry> handlers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t nextToken_ = 1;
    int raising_ = 0;
};

}  // namespace velmar
