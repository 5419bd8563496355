// SkySettings: from scene fields to the world's sky and light, and back when it leaves.
#include "platform/render/sky_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace velmar {

namespace {
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

void SkySettings::reflect(TypeBuilder<SkySettings>& t) {
    t.field("horizon", &SkySettings::horizon);
    t.field("zenith", &SkySettings::zenith);
    t.field("clouds", &SkySettings::clouds, {0, 1});
    t.field("cloudColor", &SkySettings::cloudColor);
    t.field("sunElevation", &SkySettings::sunElevation, {-90, 90});
    t.field("sunAzimuth", &SkySettings::sunAzimuth, {-360, 360});
    t.field("sunColor", &SkySettings::sunColor);
    t.field("sunIntensity", &SkySettings::sunIntensity, {0, 100});
    t.field("ambient", &SkySettings::ambient);
    t.field("exposure", &SkySettings::exposure, {0.05, 8});
    t.control("Apply", &SkySettings::apply);
}

SkyParams SkySettings::sky() const {
    SkyParams s;
    s.enabled = true;
    s.horizon = horizon;
    s.zenith = zenith;
    s.clouds = std::clamp(finiteOr(clouds, 0), 0.0f, 1.0f);
    s.cloudColor = cloudColor;
    s.exposure = std::clamp(finiteOr(exposure, 1), 0.05f, 8.0f);
    return s;
}

LightingParams SkySettings::lighting() const {
    const float elevation = glm::radians(std::clamp(finiteOr(sunElevation, 45), -90.0f, 90.0f));
    const float azimuth = glm::radians(finiteOr(sunAzimuth, 0));
    // Towards the sun, then turned round: the way its light travels.
    const Vec3 toSun(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                     std::cos(elevation) * std::cos(azimuth));
    LightingParams light;
    light.sunDirection = -toSun;
    light.sunColor = sunColor;
    light.sunIntensity = std::max(0.0f, finiteOr(sunIntensity, 1));
    light.ambient = ambient;
    return light;
}

void SkySettings::apply() {
    RenderSettings& settings = RenderSettings::of(world());
    settings.sky = sky();
    settings.lighting = lighting();
    settings.skySource = id();
}

void SkySettings::onDisable() {
    // Only undo what this one set: another environment's may have taken over since.
    RenderSettings& settings = RenderSettings::of(world());
    if (settings.skySource != id()) return;
    settings.sky = SkyParams{};
    settings.lighting = LightingParams{};
    settings.skySource = {};
}

}  // namespace velmar
