// RenderFrame: everything one frame draws, collected from the world at the render
// phase and handed to the back end. It holds plain values (poses, colours, material
// parameters) plus pointers to the meshes, so a back end never walks the scene.
//
// Conventions for a back end:
//   - world matrices map an object's local space to world space (Y up);
//   - a camera's view matrix maps world space to camera space, in which the camera
//     looks along +Z with +Y up and +X to the right (flip Z for a GL projection);
//   - cameras are listed in draw order; each is drawn over the ones before it;
//   - meshes are indexed triangles, counter-clockwise front faces, 32-bit indices;
//   - a mesh pointer is valid while submit() runs: a back end that keeps geometry
//     copies it and reloads it when the pointer or the version changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"
#include "platform/render/render_settings.h"
#include "platform/render/surface_pattern.h"

namespace velmar {

struct CameraView {
    ObjectId camera;         // the Camera component
    Vec3 position{0, 0, 0};  // world pose
    Quat rotation{1, 0, 0, 0};
    Mat4 view{1};            // world -> camera space
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor;
    bool clearsColor = true;  // false: clear depth only
    float depth = 0;
    std::uint32_t cullingMask = 0xffffffffu;  // bit n set: layer n is drawn
    bool motionBlur = false;
    float motionBlurAmount = 0;  // 0..1
};

struct MaterialView {
    ObjectId material;  // empty: no material, drawn in plain white
    std::string name;   // "" when there is none
    Color color;
    Color emission{0, 0, 0, 1};
    float metallic = 0;
    float roughness = 0.5f;
    bool transparent = false;  // blended, drawn after the opaque items
    SurfacePattern pattern = SurfacePattern::None;
    Color patternColor{0, 0, 0, 1};
    float patternScale = 1;
    float bump = 0.5f;
    float minPixels = 0;
};

struct DrawItem {
    ObjectId object;  // the GameObject drawn
    const Mesh* mesh = nullptr;
    std::uint64_t meshVersion = 0;  // MeshFilter::version(): moves when the mesh changes
    MaterialView material;
    Mat4 world{1};  // local -> world
    int layer = 0;
    bool castShadows = true;
    bool contactShadow = false;  // darkens the ambient light on what is under and round it
};

struct ParticleVertex {
    Vec3 position;   // world space
    float size = 0;  // metres across, facing the camera
    Color color;
    Vec3 trail{0};   // world offset back to the tail of its streak (zero: a round spark)
};

struct ParticleBatch {
    ObjectId effect;  // the ParticleEffect
    int layer = 0;
    std::vector<ParticleVertex> particles;
};

struct RenderFrame {
    std::uint64_t number = 0;  // frames collected in this world, this one included
    double realTime = 0;       // for effects that animate in real time
    double gameTime = 0;
    float timeScale = 1;       // the world's time scale (slow motion shows on screen)
    std::vector<CameraView> cameras;
    std::vector<DrawItem> draws;
    std::vector<ParticleBatch> particles;
    FogParams fog;
    LightingParams lighting;
    SkyParams sky;
};

}  // namespace velmar
