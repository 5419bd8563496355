// RenderSettings: how the whole world is lit and fogged, one per world. Game code reads
// and sets it through RenderSettings::of(world) (the fog flag goes on for the night
// levels); scenes set the fog with a FogSettings component (fog_settings.h).
//
// Fog modes, with d the distance from the camera:
//   linear       fully clear at `start`, fully fogged at `end`
//   exponential  visibility exp(-density * d)
//   exponential2 visibility exp(-(density * d)^2)
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace velmar {

enum class FogMode { Linear, Exponential, ExponentialSquared };

std::string_view fogModeName(FogMode mode);                  // "linear", ...
std::optional<FogMode> fogModeNamed(std::string_view name);  // empty when unknown
inline constexpr std::array<std::string_view, 3> kFogModeNames = {"linear", "exponential",
                                                                  "exponential2"};

struct FogParams {
    bool enabled = false;
    Color color{0.5f, 0.5f, 0.5f, 1};
    FogMode mode = FogMode::ExponentialSquared;
    float density = 0.01f;  // the exponential modes
    float start = 0;        // linear
    float end = 300;        // linear
    friend bool operator==(const FogParams&, const FogParams&) = default;
};

// The light every lit surface gets: a sun (a directional light) and ambient light.
struct LightingParams {
    Vec3 sunDirection{-0.3f, -1, 0.4f};  // the way the light travels (not normalised)
    Color sunColor{1, 0.96f, 0.88f, 1};
    float sunIntensity = 1;
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    friend bool operator==(const LightingParams&, const LightingParams&) = default;
};

// The sky of a scene (sky_settings.h): without one, a camera's clear colour is the
// horizon and the zenith a deeper shade of it. Colours are as seen on screen.
struct SkyParams {
    bool enabled = false;
    Color horizon{0.62f, 0.72f, 0.85f, 1};
    Color zenith{0.22f, 0.42f, 0.75f, 1};
    float clouds = 0;                   // 0..1, how much of the sky they cover
    Color cloudColor{1, 1, 1, 1};
    float exposure = 1;                 // the brightness of the whole picture
    friend bool operator==(const SkyParams&, const SkyParams&) = default;
};

class RenderSettings : public WorldExtension {
public:
    explicit RenderSettings(World&) {}
    static RenderSettings& of(World& world) { return world.extension<RenderSettings>(); }

    FogParams fog;
    LightingParams lighting;
    SkyParams sky;
    ObjectId skySource;  // the SkySettings that set the sky and the light last
    // The FogSettings that set the fog last; its scene's end clears the fog (with any
    // change game code made to it meanwhile). Empty when none did.
    ObjectId fogSource;
};

}  // namespace velmar
