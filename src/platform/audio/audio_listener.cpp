// AudioListener (see audio_listener.h): the live camera and its pose.
#include "platform/audio/audio_listener.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace velmar {

Camera* AudioListener::liveCamera() {
    if (scannedAt_ != world_.structureVersion()) {
        cameras_.clear();
        for (Camera* c : world_.findComponents<Camera>(true)) cameras_.emplace_back(c);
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
