// The providers of draw poses, asked in the order they were added.
#include "platform/render/draw_poses.h"

#include <algorithm>

namespace velmar {

int DrawPoses::add(Provider provider) {
    providers_.push_back(Entry{nextId_, std::move(provider)});
    return nextId_++;
}

void DrawPoses::remove(int id) {
    std::erase_if(providers_, [id](const Entry& e) { return e.id == id; });
}

bool DrawPoses::lookup(const GameObject& object, Vec3& position, Quat& rotation) const {
    for (const Entry& e : providers_) {
        if (e.provider(object, position, rotation)) return true;
    }
    return false;
}

}  // namespace velmar
