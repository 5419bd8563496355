// RenderSystem: collects a RenderFrame from its world at the render phase of every
// frame and hands it to the current back end (a NullRenderer until one is set).
//
// Cameras, mesh renderers and particle effects make the system when they are added to
// an object and are tracked from then on (by handle: destroyed ones drop out). What is
// collected:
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

    // The components call these when they are added.
    void track(Camera* camera);
    void track(MeshRenderer* renderer);
    void track(ParticleEffect* effect);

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
    std::vector<Handle<Camera>> cameras_;
    std::vector<TrackedRenderer> renderers_;
    std::vector<Handle<ParticleEffect>> effects_;
    bool drawing_ = true;
    std::uint64_t filtersAt_ = ~std::uint64_t{0};  // structure version of the filter lookup
    std::vector<std::uint32_t> cameraOrder_;       // reused for sorting
    RenderFrame frame_;
};

}  // namespace velmar
