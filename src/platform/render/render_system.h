// RenderSystem: collects a RenderFrame from its world at the render phase of every
// frame and hands it to the current back end (a NullRenderer until one is set).
//
// Cameras, mesh renderers and particle effects make the system when they are added to
// an object and are tracked from then on, until they are freed (headless or drawing:
// a process that loads scene after scene without drawing keeps no trace of the old
// ones). What is collected:
//   cameras    enabled Cameras on active objects, by depth (then in the order they
//              were added), with their MotionBlur when it is enabled;
//   draws      enabled MeshRenderers on active objects that have a MeshFilter with a
//              non-empty mesh;
//   particles  ParticleEffects on active objects that are playing or still have
//              particles out;
//   fog and lighting from RenderSettings.
// World matrices come from the transforms, except where DrawPoses gives an object's
// pose (an interpolated physics body): that object is drawn there, and everything
// below it relative to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/render/null_renderer.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_frame.h"

namespace velmar {

class Camera;
class MeshFilter;
class MeshRenderer;
class ParticleEffect;

class RenderSystem : public WorldExtension {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    static RenderSystem& of(World& world) { return world.extension<RenderSystem>(); }

    // The components call these when they are added, and when they are freed.
    void track(Camera* camera);
    void track(MeshRenderer* renderer);
    void track(ParticleEffect* effect);
    void untrack(const Camera* camera);
    void untrack(const MeshRenderer* renderer);
    void untrack(const ParticleEffect* effect);
    std::size_t trackedCount() const;  // components tracked now (tests)
    // Every camera of the world not yet freed, active or not, in the order they were
    // added: the world's cameras without a walk through the whole scene.
    std::vector<Camera*> cameras() const;

    // The back end frames go to; null puts the null renderer back.
    void setBackend(std::shared_ptr<RenderBackend> backend);
    RenderBackend& backend() const { return backend_ ? *backend_ : *null_; }
    NullRenderer& nullRenderer() const { return *null_; }  // always there, used when no other

    const RenderFrame& frame() const { return frame_; }  // the last one collected
    // Whether frames are collected and submitted at all. A headless run that nobody
    // watches (no window, no screenshot) switches it off: the draw lists would only be
    // thrown away, and building them costs more than the game's own work.
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    void render();                                       // collect and submit now
    Mat4 worldMatrix(const GameObject& object) const;    // as drawn this frame

private:
    struct TrackedRenderer {
        Handle<MeshRenderer> renderer;
        Handle<MeshFilter> filter;  // looked up again when the world's structure changes
        ObjectId id() const { return renderer.id(); }
        bool alive() const;
        void clear() { renderer.reset(); }
    };
    template <class T>
    struct TrackedHandle {
        Handle<T> handle;
        ObjectId id() const { return handle.id(); }
        bool alive() const;
        void clear() { handle.reset(); }
    };
    // Components in the order they were added. One that is freed is looked for from the
    // first live entry on (a scene is unloaded in the order it was built, so that is
    // nearly always the one) and its entry emptied; gaps are closed once they are half
    // the list, and before each collection.
    template <class Entry>
    struct TrackList {
        std::vector<Entry> entries;
        std::size_t first = 0;  // every entry before it is a gap
        std::size_t gaps = 0;
        void add(Entry entry) { entries.push_back(std::move(entry)); }
        void remove(ObjectId id);
        void close();  // drops the gaps, and anything freed without being untracked
        std::size_t live() const { return entries.size() - gaps; }
    };

    void collect();
    void collectCameras();
    void collectDraws();
    void collectParticles();
    void refreshFilters();

    World& world_;
    int hook_ = 0;
    std::shared_ptr<NullRenderer> null_;
    std::shared_ptr<RenderBackend> backend_;
    TrackList<TrackedHandle<Camera>> cameras_;
    TrackList<TrackedRenderer> renderers_;
    TrackList<TrackedHandle<ParticleEffect>> effects_;
    bool drawing_ = true;
    std::uint64_t filtersAt_ = ~std::uint64_t{0};  // structure version of the filter lookup
    std::vector<std::uint32_t> cameraOrder_;       // reused for sorting
    RenderFrame frame_;
};

}  // namespace velmar
