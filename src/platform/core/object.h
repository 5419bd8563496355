// Identity of everything that lives in a scene (objects and their components).
//
// Every GameObject and Component registers itself in one process-wide slot table
// when it is created and leaves it when it is deleted. An ObjectId is a slot index
// plus the slot's generation at registration, so an id taken from an object that has
// since been deleted never resolves again, even when the slot is reused. Handles
// (handle.h) are built on this; nothing keeps a raw pointer to a scene object across
// frames.
//
// The table is used from the main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace velmar {

struct ObjectId {
    std::uint32_t index = 0;       // slot in the registry
    std::uint32_t generation = 0;  // 0 = the empty id
    bool empty() const { return generation == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

struct ObjectIdHash {
    std::size_t operator()(ObjectId id) const {
        return std::hash<std::uint64_t>()((std::uint64_t(id.generation) << 32) | id.index);
    }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }  // stable for the object's whole life

private:
    ObjectId id_;
};

Object* resolveObject(ObjectId id);  // the live object with that id, or null
std::size_t liveObjectCount();       // objects alive right now (tests, leak checks)

}  // namespace velmar
