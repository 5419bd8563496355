// DrawPoses: where an object is drawn when that differs from its transform. Physics
// registers a provider that answers for interpolated bodies (the pose between the last
// two physics steps); the renderer asks before it uses a transform, and the children of
// an object drawn elsewhere are drawn relative to it.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace velmar {

class DrawPoses : public WorldExtension {
public:
    explicit DrawPoses(World&) {}
    // Answers true and fills the pose (world space) for the objects it knows.
    using Provider = std::function<bool(const GameObject&, Vec3& position, Quat& rotation)>;
    int add(Provider provider);  // returns an id for remove
    void remove(int id);
    bool lookup(const GameObject& object, Vec3& position, Quat& rotation) const;
    bool empty() const { return providers_.empty(); }  // the renderer skips the lookups

private:
    struct Entry {
        int id;
        Provider provider;
    };
    std::vector<Entry> providers_;
    int nextId_ = 1;
};

}  // namespace velmar
