// Frame collection. Vectors of the frame are reused from frame to frame, so a scene that
// does not change allocates nothing here in the steady state.
#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/render/draw_poses.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/motion_blur.h"
#include "platform/render/particle_effect.h"

namespace velmar {

namespace {

MaterialView& fill(MaterialView& view, const Material* material) {
    if (!material) {
        view.material = {};
        view.name.clear();
        view.color = Color{};
        view.emission = Color{0, 0, 0, 1};
        view.metallic = 0;
        view.roughness = 0.5f;
        view.transparent = false;
        view.pattern = SurfacePattern::None;
        view.minPixels = 0;
        return view;
    }
    view.material = material->id();
    view.name = material->name();  // reuses the string's storage
    view.color = material->color();
    view.emission = material->emission();
    view.metallic = material->metallic();
    view.roughness = material->roughness();
    view.transparent = material->transparent();
    view.pattern = material->pattern();
    view.patternColor = material->patternColor();
    view.patternScale = material->patternScale();
    view.bump = material->bump();
    view.minPixels = material->minPixels();
    return view;
}

// Fog a shader can use as it is: linear fog with its end at or before its start would
// divide by zero, and a negative density would brighten with distance.
FogParams drawable(FogParams fog) {
    fog.density = std::isfinite(fog.density) ? std::max(fog.density, 0.0f) : 0.0f;
    // The negated test also catches a NaN end. Start 50 and end 20 become 50 and 50.001, in effect
    // a wall of fog at the start distance.
    if (!(fog.end > fog.start)) fog.end = fog.start + 0.001f;
    return fog;
}

}  // namespace

bool RenderSystem::TrackedRenderer::alive() const {
    return static_cast<bool>(renderer);
}

template <class T>
bool RenderSystem::TrackedHandle<T>::alive() const {
    return static_cast<bool>(handle);
}

template <class Entry>
void RenderSystem::TrackList<Entry>::remove(ObjectId id) {
    for (std::size_t i = first; i < entries.size(); ++i) {
        if (entries[i].id() != id) continue;
        entries[i].clear();
        ++gaps;
        while (first < entries.size() && entries[first].id().empty()) ++first;
        if (gaps * 2 > entries.size()) close();
        return;
    }
}

template <class Entry>
void RenderSystem::TrackList<Entry>::close() {
    std::erase_if(entries, [](const Entry& e) { return !e.alive(); });
    first = 0;
    gaps = 0;
}

RenderSystem::RenderSystem(World& world) : world_(world), null_(std::make_shared<NullRenderer>()) {
    // The hook captures this, so the destructor has to remove it before the world can run another
    // render phase.
    hook_ = world_.addHook(FramePhase::Render, [this](World&) {
        if (drawing_) render();
    });
}

RenderSystem::~RenderSystem() {
    world_.removeHook(hook_);
}

void RenderSystem::track(Camera* camera) {
    cameras_.add({Handle<Camera>(camera)});
}
void RenderSystem::track(MeshRenderer* renderer) {
    renderers_.add(TrackedRenderer{Handle<MeshRenderer>(renderer), {}});
    filtersAt_ = ~std::uint64_t{0};
}
void RenderSystem::track(ParticleEffect* effect) {
    effects_.add({Handle<ParticleEffect>(effect)});
}
std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out;
    for (std::size_t i = cameras_.first; i < cameras_.entries.size(); ++i) {
        if (Camera* c = cameras_.entries[i].handle.get()) out.push_back(c);
    }
    return out;
}

void RenderSystem::untrack(const Camera* camera) {
    cameras_.remove(camera->id());
}
void RenderSystem::untrack(const MeshRenderer* renderer) {
    renderers_.remove(renderer->id());
}
void RenderSystem::untrack(const ParticleEffect* effect) {
    effects_.remove(effect->id());
}
std::size_t RenderSystem::trackedCount() const {
    return cameras_.live() + renderers_.live() + effects_.live();
}

void RenderSystem::setBackend(std::shared_ptr<RenderBackend> backend) {
    backend_ = std::move(backend);
}

void RenderSystem::render() {
    RenderBackend& target = backend();
    // collect() raises the number by one, so the back end is told in advance the number that the
    // submitted frame will carry.
    target.begin(frame_.number + 1);
    collect();
    target.submit(frame_);
}

void RenderSystem::collect() {
    ++frame_.number;
    frame_.realTime = world_.time().realTime();
    frame_.gameTime = world_.time().gameTime();
    frame_.timeScale = world_.time().timeScale();
    collectCameras();
    collectDraws();
    collectParticles();
    const RenderSettings& settings = RenderSettings::of(world_);
    frame_.fog = drawable(settings.fog);
    frame_.lighting = settings.lighting;
    frame_.sky = settings.sky;
}

Mat4 RenderSystem::worldMatrix(const GameObject& object) const {
    const DrawPoses* poses = world_.findExtension<DrawPoses>();
    if (!poses || poses->empty()) return object.transform().localToWorldMatrix();
    // Local matrices are gathered up to the first ancestor drawn somewhere else.
    Mat4 below(1);
    for (const GameObject* o = &object; o; o = o->parent()) {
        Vec3 position;
        Quat rotation;
        if (poses->lookup(*o, position, rotation)) {
            Mat4 anchor = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
            // The pose holds only position and rotation, so the ancestor's full scale is put back
            // before the gathered local matrices. For a wheel directly under a body with a pose,
            // this gives body pose * body scale * wheel local.
            return glm::scale(anchor, o->transform().lossyScale()) * below;
        }
        below = o->transform().localMatrix() * below;
    }
    return below;
}

void RenderSystem::collectCameras() {
    cameras_.close();
    const auto& cameras = cameras_.entries;
    cameraOrder_.clear();
    for (std::uint32_t i = 0; i < cameras.size(); ++i) {
        if (cameras[i].handle->isActiveAndEnabled()) cameraOrder_.push_back(i);
    }
    std::sort(cameraOrder_.begin(), cameraOrder_.end(), [&](std::uint32_t a, std::uint32_t b) {
        float da = cameras[a].handle->depth(), db = cameras[b].handle->depth();
        return da != db ? da < db : a < b;
    });
    frame_.cameras.resize(cameraOrder_.size());
    for (std::size_t k = 0; k < cameraOrder_.size(); ++k) {
        const Camera& cam = *cameras[cameraOrder_[k]].handle;
        CameraView& view = frame_.cameras[k];
        Mat4 m = worldMatrix(cam.gameObject());
        view.camera = cam.id();
        view.position = Vec3(m[3]);
        // The pose without scale: a scaled parent must not squash the view.
        view.rotation = glm::quat_cast(glm::mat3(
            glm::normalize(Vec3(m[0])), glm::normalize(Vec3(m[1])), glm::normalize(Vec3(m[2]))));
        view.view =
            glm::inverse(glm::translate(Mat4(1), view.position) * glm::mat4_cast(view.rotation));
        view.fieldOfView = cam.drawnFieldOfView();
        view.nearClip = cam.drawnNearClip();
        view.farClip = cam.drawnFarClip();
        view.clearColor = cam.clearColor();
        view.clearsColor = cam.clearsColor();
        view.depth = cam.depth();
        view.cullingMask = cam.cullingMask();
        const MotionBlur* blur = cam.gameObject().getComponent<MotionBlur>();
        view.motionBlur = blur && blur->isActiveAndEnabled();
        view.motionBlurAmount = view.motionBlur ? blur->amount() : 0;
    }
}

void RenderSystem::refreshFilters() {
    renderers_.close();
    if (filtersAt_ == world_.structureVersion()) return;
    for (TrackedRenderer& t : renderers_.entries) {
        t.filter = Handle<MeshFilter>(t.renderer->gameObject().getComponent<MeshFilter>());
    }
    filtersAt_ = world_.structureVersion();
}

void RenderSystem::collectDraws() {
    refreshFilters();
    std::size_t count = 0;
    for (const TrackedRenderer& t : renderers_.entries) {
        const MeshRenderer& r = *t.renderer;
        const MeshFilter* filter = t.filter.get();
        if (!r.isActiveAndEnabled() || !filter) continue;
        const Mesh& mesh = filter->mesh();
        if (mesh.indices.empty()) continue;
        if (count == frame_.draws.size()) frame_.draws.emplace_back();
        DrawItem& item = frame_.draws[count++];
        const GameObject& object = r.gameObject();
        item.object = object.id();
        item.mesh = &mesh;
        item.meshVersion = filter->version();
        fill(item.material, r.material());
        item.world = worldMatrix(object);
        item.layer = object.layer();
        item.castShadows = r.castShadows();
        item.contactShadow = r.contactShadow();
    }
    frame_.draws.resize(count);
}

void RenderSystem::collectParticles() {
    effects_.close();
    std::size_t count = 0;
    for (const auto& tracked : effects_.entries) {
        const ParticleEffect& effect = *tracked.handle;
        if (!effect.gameObject().activeInHierarchy() || !effect.isAlive()) continue;
        if (count == frame_.particles.size()) frame_.particles.emplace_back();
        ParticleBatch& batch = frame_.particles[count++];
        batch.effect = effect.id();
        batch.layer = effect.gameObject().layer();
        batch.particles.resize(effect.particles().size());
        float size = std::max(effect.size(), 0.0f);
        for (std::size_t i = 0; i < effect.particles().size(); ++i) {
            const Particle& p = effect.particles()[i];
            batch.particles[i] = ParticleVertex{p.position, size, effect.colorOf(p), effect.trailOf(p)};
        }
    }
    frame_.particles.resize(count);
}

}  // namespace velmar
