// AudioListener (see audio_listener.h): the live camera and its pose.
#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace velmar {

namespace {

// Where an object stands in the scene's order: its root's place among the roots, then
// its place among its siblings at each level down.
std::vector<std::size_t> treePlace(const GameObject& object, const std::vector<GameObject*>& roots) {
    std::vector<std::size_t> place;
    const GameObject* o = &object;
    for (; o->parent(); o = o->parent()) {
        const GameObject& parent = *o->parent();
        std::size_t i = 0;
        while (i < parent.childCount() && parent.child(i) != o) ++i;
        place.push_back(i);
    }
    place.push_back(static_cast<std::size_t>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
    std::reverse(place.begin(), place.end());
    return place;
}

}  // namespace

// The world's cameras come from the render system's list, put in scene order (a tie in
// depth goes to the one further down the scene, as a walk through it would meet them).
Camera* AudioListener::liveCamera() {
    if (scannedAt_ != world_.structureVersion()) {
        std::vector<Camera*> found = RenderSystem::of(world_).cameras();
        std::erase_if(found, [](const Camera* c) { return c->isPendingDestroy(); });
        const std::vector<GameObject*> roots = world_.roots();
        std::vector<std::pair<std::vector<std::size_t>, Camera*>> placed;
        for (Camera* c : found) placed.emplace_back(treePlace(c->gameObject(), roots), c);
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        cameras_.clear();
        for (const auto& [place, c] : placed) cameras_.emplace_back(c);
        scannedAt_ = world_.structureVersion();
    }
    Camera* best = nullptr;
    auto better = [&best](const Camera& c) {
        if (!best) return true;
        if (c.clearsColor() != best->clearsColor()) return c.clearsColor();
        return c.depth() >= best->depth();  // drawn later: on top
    };
    for (const Handle<Camera>& h : cameras_) {
        Camera* c = h.get();
        if (c && c->isActiveAndEnabled() && better(*c)) best = c;
    }
    return best;
}

std::optional<ListenerPose> AudioListener::pose() {
    Camera* camera = liveCamera();
    if (!camera) return std::nullopt;
    const Transform& t = camera->transform();
    return ListenerPose{t.position(), t.right()};
}

}  // namespace velmar
